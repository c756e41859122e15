# Little-endian fields and property records as the engine writes them, shared by the seed
# writers of the level and world-record fuzz targets.
import struct

def i16(v): return struct.pack('<h', v)
def i32(v): return struct.pack('<i', v)
def u32(v): return struct.pack('<I', v)
def f32(v): return struct.pack('<f', v)
def f64(v): return struct.pack('<d', v)
def s(t): return u32(len(t)) + t

def prop_int(name, values):
    b = b'\x01' + s(name) + u32(len(values))
    for i, v in enumerate(values): b += i32(i) + i32(v)
    return b

def prop_float(name, values):
    b = b'\x02' + s(name) + u32(len(values))
    for i, v in enumerate(values): b += i32(i) + f64(v)
    return b

def prop_string(name, values):
    b = b'\x03' + s(name) + u32(len(values))
    for i, v in enumerate(values): b += i32(i) + s(v)
    return b
