#!/usr/bin/env python3
# Writes the seed inputs of fuzz_world_records: byte 0 the level version, byte 1 the kind
# of record (0 entity, 1 property, 2 texture; +0x80 for editor mode), then records laid
# out as the engine writes them, into tests/fuzz/corpus/world/.
import os

from seed_records import f32, i32, prop_float, prop_int, prop_string, s, u32

def entity(version, props):
    b = i32(77) + i32(1000) + i32(3)
    if version > 7: b += i32(4)
    b += i32(0) + i32(10) + i32(20) + i32(0) + i32(1)
    b += bytes([0, 0, 1, 255, 128, 0]) + f32(1.0) + bytes([0, 1]) + i32(5) + i32(6) + b'\x00'
    b += f32(1.0) + f32(2.0) + f32(90.0)
    b += s(b'Hero') + s(b'images/hero.tga') + s(b'') + i32(1000000)
    b += bytes([0, 1, 0, 0]) + s(b'hero.sma') + b'\x01' + i32(2) + i32(1) + s(b'npc')
    if version > 3: b += b'\x01'
    if version > 8: b += b'\x01'
    if version > 9: b += f32(3.5) + s(b'step.wav')
    return b + u32(len(props)) + b''.join(props)

def texture(version, tw, th, w, h, planes=0):
    b = i32(tw) + i32(th) + i32(w) + i32(h)
    pixels = bytes((i * 37) & 255 for i in range(tw * th * 4))
    if version >= 9: b += u32(len(pixels))
    b += pixels
    if version <= 7:
        b += u32(planes)
        for c in range(4): b += bytes((c * 64 + i) & 255 for i in range(planes))
    b += s(b'anim/hero.tga')
    if version >= 6: b += i32(1) + i32(0) + i32(0)
    if version >= 7: b += b'\x00'
    if version >= 8: b += b'\x00'
    if version >= 9: b += b'\x00\x01'
    return b

props = [prop_int(b'hp', [7, -1]), prop_float(b'speed', [0.5]), prop_string(b'door', [b'abc', b''])]
seeds = {
    'entity_v10': bytes([10, 0]) + entity(10, props) + entity(10, []),
    'entity_v8': bytes([8, 0]) + entity(8, props[:1]),
    'entity_v3': bytes([3, 0]) + entity(3, [b'\x05'] + props[1:]),
    'property_v10': bytes([10, 1]) + b''.join(props),
    'property_v2': bytes([2, 1]) + b'\x01' + s(b'n') + i32(9) + u32(1) + i32(0) + i32(4),
    'texture_v10': bytes([10, 2]) + texture(10, 4, 2, 3, 2) + texture(10, 1, 1, 1, 1),
    'texture_v10_editor': bytes([10, 0x82]) + texture(10, 2, 2, 2, 2),
    'texture_v7_planes': bytes([7, 2]) + texture(7, 2, 2, 2, 1, planes=2),
    'texture_v5': bytes([5, 2]) + texture(5, 2, 1, 2, 1),
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'world')
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f: f.write(data)
