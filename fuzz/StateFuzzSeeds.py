#!/usr/bin/env python3
"""Writes the seeds of state_fuzz (fuzz/seeds/state_fuzz): sound states laid out as the
plug-in stores them, as binary XML blocks and as plain XML text."""
import os
import struct
import sys

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
MAGIC = 0x21324356

PARAMETERS = [
    ("evolve", "0.28"), ("sync", "1"), ("time_division", "10"), ("time_free_ms", "328.47"),
    ("feedback", "0.35"), ("tone", "0.0"), ("space", "0.3"), ("mix", "0.25"),
    ("duck_amount", "0.0"), ("duck_source", "0"), ("behavior", "0"), ("throw_trigger", "0"),
    ("throw_window", "1"), ("hold", "0"), ("safe", "1"), ("internal_bypass", "0"),
    ("bypass_tail", "0"), ("panic_trigger", "0"), ("swing", "0.0"),
    ("stereo_low_mono_hz", "120.0"), ("input_trim_db", "0.0"), ("output_trim_db", "0.0"),
    ("fracture_amount", "1.0"),
]


def block_text(data):
    """Memory-block text: the byte count, '.', then six bits per character, LSB first."""
    bits = int.from_bytes(data, "little")
    chars = (8 * len(data) + 5) // 6
    return "%d." % len(data) + "".join(ALPHABET[(bits >> (6 * i)) & 63] for i in range(chars))


def escape(text):
    return (text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")
            .replace(">", "&gt;"))


def element(tag, attributes, children=()):
    attrs = "".join(' %s="%s"' % (k, escape(v)) for k, v in attributes)
    if not children:
        return "<%s%s/>" % (tag, attrs)
    return "<%s%s>%s</%s>" % (tag, attrs, "".join(children), tag)


def tiny_wav():
    samples = struct.pack("<8h", 20000, -12000, 6000, -3000, 1500, -700, 300, -100)
    fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, 1, 48000, 96000, 2, 16)
    data = struct.pack("<4sI", b"data", len(samples)) + samples
    return struct.pack("<4sI4s", b"RIFF", 4 + len(fmt) + len(data), b"WAVE") + fmt + data


def stage(i, ssv):
    attrs = [("action", str(i % 8)), ("levelDb", "%.1f" % (-1.5 * i)), ("pan", "0.0"),
             ("offset", "0.0"), ("intensity", "0.5"), ("lengthMs", "45.0"),
             ("mute", "0"), ("toneOffset", "0.0"), ("actionBlend", "1.0"),
             ("duckSensitivity", "1.0"), ("legacyEchoStrength", "0")]
    if ssv >= 5 and i == 2:
        attrs.append(("outputMuted", "1"))
    return element("Stage", attrs)


def sound(tag="MORVIK", versions=(7, 5), impulse=None, host_keys=(), compare=None):
    root = []
    if versions:
        root += [("state_version", str(versions[0])), ("stage_state_version", str(versions[1]))]
    root += [("loadedFingerprint", "71af146b1779c444"), ("project_tail_audio_restored", "0"),
             ("presetName", "Init <\"&'> caf\u00e9"), ("presetId", "USER:Init")]
    root += list(host_keys)
    plan = [("count", "3"), ("seed", "4294967295"), ("throwOnly", "0"), ("algorithm", "2"),
            ("routing", "3"), ("room", "3" if impulse else "1")]
    if impulse:
        plan += [("impulse", block_text(impulse)), ("impulseName", "tiny.wav")]
    ssv = versions[1] if versions else 1
    children = [element("PARAM", [("id", i), ("value", v)]) for i, v in PARAMETERS]
    children.append(element("StagePlan", plan, [stage(i, ssv) for i in range(8)]))
    children.append(element("Baseline", [(i, v) for i, v in PARAMETERS]))
    if compare is not None:
        children.append(element("Compare", compare))
    return element(tag, root, children)


def document(xml):
    return '<?xml version="1.0" encoding="UTF-8"?> ' + xml


def binary(xml):
    text = document(xml).encode("utf-8")
    return struct.pack("<II", MAGIC, len(text)) + text + b"\0"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds", "state_fuzz")
    os.makedirs(out, exist_ok=True)
    host_keys = [("inputMeter", "1"), ("outputMeter", "2"), ("uiScale", "1.25"), ("meterMs", "700.0"),
                 ("reducedMotion", "0"), ("favorites", "F001|F017")]
    snapshot = binary(sound(impulse=tiny_wav()))
    seeds = {
        "host_state.bin": binary(sound(host_keys=host_keys,
                                       compare=[("active", "1"), ("A", block_text(snapshot)), ("B", "0.")])),
        "host_state.xml": document(sound(host_keys=host_keys,
                                         compare=[("active", "0"), ("A", "0."), ("B", "0.")])).encode("utf-8"),
        "snapshot_with_impulse.bin": snapshot,
        "legacy_without_versions.bin": binary(sound(tag="NVX_morvik", versions=None)),
        "stage_version_4.bin": binary(sound(versions=(6, 4))),
        "empty_root.bin": binary(element("MORVIK", [])),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
