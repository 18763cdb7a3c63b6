#pragma once
// The check value stored next to every score in a profile file, so that a
// score edited by hand is dropped when the file is read.
//
// The function is part of the file format: changing it would make every
// score ever saved vanish at the next start. It is pinned by test vectors.
//
// Definition. The message is the concatenation of
//   u64le(byte length of artist) || artist bytes (UTF-8, exactly as stored)
//   u64le(byte length of title)  || title bytes  (UTF-8, exactly as stored)
//   u64le(id)
//   u32le(score as a 32-bit two's complement number)
// where u64le/u32le are the little-endian bytes of the number. The hash is
// 64-bit FNV-1a over the message (offset basis 0xCBF29CE484222325, prime
// 0x100000001B3), followed by this finaliser so that every input bit
// reaches every output bit:
//   h ^= h >> 33; h *= 0xFF51AFD7ED558CCD; h ^= h >> 33;
//   h *= 0xC4CEB9FE1A85EC53; h ^= h >> 33.
// All arithmetic is modulo 2^64, so the value is the same on every platform.
// It guards against casual editing, not against a determined forger.

#include <cstdint>
#include <string_view>

namespace vx {

uint64_t MakeCheckValue(std::string_view artist, std::string_view title, uint64_t id,
                        int32_t score);

} // namespace vx
