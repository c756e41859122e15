#!/usr/bin/env python3
# Writes the seed inputs of fuzz_level (byte 0: editor mode in bit 0, then an inflated level
# as the engine writes or once wrote it) and of fuzz_game_settings ("Game.cnf" files) into
# tests/fuzz/corpus/level/ and tests/fuzz/corpus/game_settings/.
import os

from seed_records import f32, i16, i32, prop_float, prop_int, prop_string, s, u32

def texture(version, tid, name, tw, th, w, h, parent=None, optimized=0, mask=0, planes=0):
    b = i32(tid) + i32(tw) + i32(th) + i32(w) + i32(h)
    pixels = bytes((i * 37) & 255 for i in range(tw * th * 4))
    if version >= 9: b += u32(len(pixels))
    b += pixels
    if version <= 7:
        b += u32(planes)
        for c in range(4): b += bytes((c * 64 + i) & 255 for i in range(planes))
    b += s(name)
    if version >= 6: b += i32(tid if parent is None else parent) + i32(0 if parent is None else 2) + i32(0 if parent is None else 2)
    if version >= 7: b += bytes([optimized])
    if version >= 8: b += bytes([mask])
    if version >= 9: b += b'\x00\x01'
    return b

def entity(version, kind, eid, tex, mask_tex, name, props=()):
    b = bytes([kind]) + i32(eid) + i32(1000) + i32(tex)
    if version >= 8: b += i32(mask_tex)
    b += i32(0) + i32(eid * 8) + i32(16) + i32(0) + i32(1)
    b += bytes([0, 0, 0, 255, 255, 255]) + f32(1.0) + bytes([0, 0]) + i32(2) + i32(4) + b'\x00'
    b += f32(1.0) + f32(1.0) + f32(0.0)
    b += s(b'e%d' % eid) + s(name) + s(b'') + i32(1000000)
    b += bytes([0, 1, 0, 0]) + s(b'') + b'\x01' + i32(0) + i32(0) + s(b'')
    if version >= 4: b += b'\x00'
    if version >= 9: b += b'\x00'
    if version >= 10: b += f32(0.0) + s(b'')
    return b + u32(len(props)) + b''.join(props)

def animated(version, kind, eid, words, extra=b''):
    b = entity(version, kind, eid, -1, -1, b'')
    b += s(b'anim/hero.ani') + b''.join(s(w) for w in words) + s(b' '.join(words))
    return b + extra

def header(version, nxt=b''):
    b = i32(version) + i32(0) + i32(0) + i32(5000) + i32(5000) + bytes([0, 128, 0]) + s(nxt)
    if version >= 10: b += s(b'music/theme.ogg') + i32(100) + i32(-1)
    return b

def section(items): return u32(len(items)) + b''.join(items)

def level_data(selection, script=b''):
    return u32(len(selection)) + b''.join(i32(i) for i in selection) + b'\x00' + s(script) + i16(30) + i16(1) + i16(2)

def level(version, textures, tiles, entities, effects, selection, script=b''):
    return (header(version, b'next') + section(textures) + section(tiles) + section(entities)
            + section(effects) + level_data(selection, script))

props = [prop_int(b'hp', [7]), prop_string(b'door', [b'abc']), prop_float(b'speed', [0.5])]
full = level(10,
    [texture(10, 9, b'gfx/sheet.tga', 8, 8, 8, 8, optimized=1),
     texture(10, 2, b'gfx/sub.tga', 2, 2, 2, 2, parent=9),
     texture(10, 3, b'gfx/sub_mask.tga', 2, 2, 2, 2, mask=1)],
    [entity(10, 0, 20, 9, -1, b'gfx/sheet.tga')],
    [entity(10, 0, 21, 2, 3, b'gfx/sub.tga', props), entity(10, 3, 22, -1, -1, b''),
     animated(10, 1, 23, [b'hero', b'walk', b'n']),
     animated(10, 2, 24, [b'ui', b'show', b's'], s(b'#iscore#') + s(b'fonts/small.tga') + i32(21))],
    [entity(10, 0, 30, 2, -1, b'')], [21, 22], b'scripts/level.amx')
levels = {
    'empty_v10': b'\x01' + level(10, [], [], [], [], []),
    'full_v10_editor': b'\x01' + full,
    'full_v10_play': b'\x00' + full,
    'planes_v7': b'\x01' + level(7,
        [texture(7, 5, b'gfx/tree.tga', 2, 2, 2, 1, planes=2), texture(7, 6, b'', 2, 1, 2, 1, planes=2)],
        [entity(7, 0, 10, 5, -1, b'')], [entity(7, 0, 11, 6, -1, b'')], [], [11]),
    'old_v3': b'\x01' + level(3, [texture(3, 4, b'a.tga', 1, 1, 1, 1)],
        [], [entity(3, 0, 7, 4, -1, b'A.TGA')], [], [7]),
    'music_v9': b'\x01' + level(9, [], [], [entity(9, 0, 1, -1, -1, b'')], [], []),
}

def slot(name, button, key): return s(name) + i32(button) + i32(key)
block = b'castle'.ljust(64, b'\x00') + b'English'.ljust(64, b'\x00') + b'\x02'
settings = {
    'default': bytes(129) + u32(0) + u32(10) + b''.join(
        slot(b'GamePad%02d' % n, 0, 341 + n) for n in range(1, 11)),
    'properties': block + u32(4) + b''.join(props) + b'\x07'
        + u32(3) + slot(b'Jump', 1, 32) + slot(b'', 0, 0) + slot(b'Fire', 2, 65),
    'no_slots': block + u32(1) + prop_int(b'score', [1, 2, 3]),
}

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
for folder, seeds in (('level', levels), ('game_settings', settings)):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(root, folder, name), 'wb') as f: f.write(data)
