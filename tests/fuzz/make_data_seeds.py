#!/usr/bin/env python3
"""Writes the seed files of the data-pack, TGA and language-database fuzz targets
(corpus/pack_index, corpus/tga, corpus/language). Run from tests/fuzz/."""
import struct
import zlib


def pack(files):
    index, blocks = b'', b''
    base = 8 + sum(2 + len(n) + 8 for n, _ in files)
    for name, data in files:
        packed = zlib.compress(data)
        index += struct.pack('<h', len(name)) + name + struct.pack('<II', len(data), len(blocks))
        blocks += struct.pack('<I', len(packed)) + packed
    return struct.pack('<II', base, len(files)) + index + blocks


def tga(width, height, depth, top_down, pixels, id_length=0):
    header = bytes([id_length, 0, 3 if depth == 8 else 2]) + b'\0' * 9
    header += struct.pack('<HH', width, height) + bytes([depth, 0x20 if top_down else 0])
    return header + b'I' * id_length + bytes(pixels)


def language(entries):
    size = 4 + sum(12 + len(k) for k, _ in entries)
    index, blocks = struct.pack('<I', len(entries)), b''
    for key, text in entries:
        wide = text.encode('utf-16-le')
        index += struct.pack('<I', len(key)) + key + struct.pack('<II', size + len(blocks), len(wide))
        blocks += wide
    return index + blocks


def write(path, data):
    with open(path, 'wb') as out:
        out.write(data)


write('corpus/pack_index/three_entries.dat', pack([
    (b'Levels\\Start.LEVEL', b'level' * 20), (b'anim/walk.ani', b'frames 1 2 3\n'), (b'empty.txt', b'')]))
write('corpus/pack_index/duplicates_and_nameless.dat', pack([
    (b'a.txt', b'first'), (b'A.TXT', b'second'), (b'', b'nameless')]))
write('corpus/pack_index/empty_pack.dat', pack([]))

write('corpus/tga/rgb_3x2_bottom_up.tga', tga(3, 2, 24, False, range(18)))
write('corpus/tga/rgba_2x2_top_down_id.tga', tga(2, 2, 32, True, [
    10, 20, 30, 0, 40, 50, 60, 255, 70, 80, 90, 128, 1, 2, 3, 255], 10))
write('corpus/tga/grey_5x3.tga', tga(5, 3, 8, True, range(0, 150, 10)))

write('corpus/language/nested_markers.dat', language([
    (b'lives', '3'), (b'greet', 'Hi #iname#, #iname#'), (b'name', '#ifirst# X'), (b'first', 'Jo')]))
write('corpus/language/russian.dat', language([
    (b'yes', '\u0414\u0430'), (b'no', '\u041d\u0435\u0442 \U0001F600')]))
write('corpus/language/self_reference.dat', language([(b'a', 'x#ia#'), (b'b', '#ib##ib#')]))
