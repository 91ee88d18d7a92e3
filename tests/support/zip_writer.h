// A small ZIP writer for tests: builds archives in memory on zlib, with the
// knobs the extraction tests need (attributes, DOS times, extra fields, data
// descriptors, zip64 sizes) and a few deliberate faults that a real archiver would never produce.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testzip {

// DOS date and time as one 32-bit value: time in the low half, date in the high half.
inline uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return (date << 16) | time;
}

inline void PutU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

inline void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

inline void PutU64(std::string& out, uint64_t v) {
    PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}

// One extra-field block: header ID, data size, data.
inline std::string ExtraBlock(uint16_t id, const std::string& data) {
    std::string block;
    PutU16(block, id);
    PutU16(block, static_cast<uint32_t>(data.size()));
    return block + data;
}

// An extended-timestamp ("UT") block with the given flags and times (in storage
// order: modification, access, creation). dataSize overrides the size field, so a
// block can claim fewer bytes than it carries.
inline std::string ExtendedTimestamp(uint8_t flags, std::initializer_list<int32_t> times,
                                     std::optional<uint16_t> dataSize = std::nullopt) {
    std::string data(1, static_cast<char>(flags));
    for (int32_t t : times) PutU32(data, static_cast<uint32_t>(t));
    std::string block = "UT";
    PutU16(block, dataSize ? *dataSize : static_cast<uint32_t>(data.size()));
    return block + data;
}

// Raw deflate (no zlib header), as ZIP method 8 stores it.
inline std::string RawDeflate(const std::string& data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

inline uint32_t Crc32(const std::string& data) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Deflated data given as it stands, with the size and CRC of what it inflates to: an entry too
// large to hold uncompressed.
struct Precompressed {
    std::string stored;
    uint64_t size = 0;
    uint32_t crc = 0;
};

// The raw deflate stream of count zero bytes, built in a fraction of a second however large count
// is: one piece of zeros ends in a full flush, which starts the next block afresh at a byte
// boundary, so every piece compresses to the same bytes and the stream repeats them.
inline Precompressed DeflatedZeros(uint64_t count) {
    constexpr uInt kPiece = 1u << 20;
    const std::string zeros(kPiece, '\0');
    z_stream zs{};
    if (deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    auto compress = [&](uInt length, int flush) {
        std::string out(deflateBound(&zs, length) + 64, '\0');  // room for the flush markers
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = length;
        zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
        zs.avail_out = static_cast<uInt>(out.size());
        int rc = deflate(&zs, flush);
        if (zs.avail_in != 0 || zs.avail_out == 0 || rc != (flush == Z_FINISH ? Z_STREAM_END : Z_OK))
            throw std::runtime_error("deflate of zeros failed");
        out.resize(out.size() - zs.avail_out);
        return out;
    };
    const std::string piece = compress(kPiece, Z_FULL_FLUSH);
    if (compress(kPiece, Z_FULL_FLUSH) != piece)
        throw std::runtime_error("pieces of zeros compress differently");
    const uint64_t pieces = count / kPiece;
    const uInt rest = static_cast<uInt>(count % kPiece);

    Precompressed result;
    result.size = count;
    result.stored.reserve(static_cast<size_t>(pieces) * piece.size() + 64);
    for (uint64_t i = 0; i < pieces; ++i) result.stored += piece;
    result.stored += compress(rest, Z_FINISH);
    deflateEnd(&zs);

    const Bytef* zeroBytes = reinterpret_cast<const Bytef*>(zeros.data());
    const uLong pieceCrc = crc32(0L, zeroBytes, kPiece);
    uLong crc = 0;
    for (uint64_t i = 0; i < pieces; ++i) crc = crc32_combine(crc, pieceCrc, kPiece);
    crc = crc32_combine(crc, crc32(0L, zeroBytes, rest), rest);
    result.crc = static_cast<uint32_t>(crc);
    return result;
}

// Where an entry's CRC and sizes stand. With a data descriptor (general-purpose flag bit 3) the
// local header carries zeros and the values follow the data, after an optional signature; the
// central directory carries them as always.
enum class Descriptor { kNone, kWithSignature, kWithoutSignature };

struct Entry {
    std::string name;
    std::string data;                       // the uncompressed contents
    uint16_t method = 0;                    // 0 stored, 8 deflated; any other value stores the data as is
    uint32_t externalAttributes = 0x81A40020;  // Unix 0100644 (regular, owner-writable) + MS-DOS archive
    uint16_t versionMadeBy = 0x031E;        // Unix, version 3.0
    uint32_t dosDateTime = DosDateTime(2016, 7, 8, 12, 0, 0);
    std::string localExtra;
    std::string centralExtra;
    Descriptor descriptor = Descriptor::kNone;
    std::optional<Precompressed> precompressed;  // stored as it stands instead of data

    // Deliberate faults.
    bool wrongCrc = false;                  // both headers carry a CRC that does not match the data
    bool corruptData = false;               // the stored bytes become 0xFF (an invalid deflate block)
    size_t truncateDataBy = 0;              // fewer stored bytes than the headers' compressed size claims
    std::optional<uint16_t> localMethod;    // the local header names another method
    std::optional<uint32_t> localCrc;       // the local header carries another CRC
    std::optional<std::string> localName;   // the local header carries another name (length)
    bool badLocalSignature = false;         // the local header's signature is wrong
    std::optional<uint64_t> declaredSize;   // both headers claim this uncompressed size
};

inline Entry File(std::string name, std::string data, uint16_t method = 0) {
    Entry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.method = method;
    return e;
}

// A deflated entry whose data is given already compressed.
inline Entry DeflatedFile(std::string name, Precompressed deflated) {
    Entry e;
    e.name = std::move(name);
    e.method = 8;
    e.precompressed = std::move(deflated);
    return e;
}

inline Entry Folder(std::string name) {
    Entry e;
    e.name = std::move(name);
    e.externalAttributes = 0x41ED0010;  // Unix 040755 + MS-DOS directory
    return e;
}

// Builds the bytes of an archive: local headers with data, central directory,
// end-of-central-directory record. Offsets count from the archive's first byte. A size that does not
// fit 32 bits goes into a zip64 block at the front of both extra fields, both size fields of the
// header then holding 0xFFFFFFFF.
inline std::string BuildZip(const std::vector<Entry>& entries) {
    std::string archive;
    std::string directory;
    for (const Entry& e : entries) {
        std::string stored = e.precompressed ? e.precompressed->stored
                             : e.method == 8 ? RawDeflate(e.data)
                                             : e.data;
        const uint64_t claimedSize = stored.size();
        if (e.corruptData) stored.assign(stored.size(), '\xFF');
        stored.resize(stored.size() - std::min(e.truncateDataBy, stored.size()));
        uint32_t crc = (e.precompressed ? e.precompressed->crc : Crc32(e.data)) ^
                       (e.wrongCrc ? 0x5A5A5A5Au : 0u);
        uint32_t offset = static_cast<uint32_t>(archive.size());
        const std::string& localName = e.localName ? *e.localName : e.name;
        const uint64_t size = e.declaredSize       ? *e.declaredSize
                              : e.precompressed ? e.precompressed->size
                                                : e.data.size();
        const bool described = e.descriptor != Descriptor::kNone;
        const uint16_t flags = described ? 0x0008 : 0;
        const bool zip64 = size >= 0xFFFFFFFFu || claimedSize >= 0xFFFFFFFFu;
        std::string zip64Extra;
        if (zip64) {
            std::string sizes;
            PutU64(sizes, size);
            PutU64(sizes, claimedSize);
            zip64Extra = ExtraBlock(0x0001, sizes);
        }
        auto sizeField = [zip64](uint64_t v) { return zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(v); };
        const std::string localExtra = zip64Extra + e.localExtra;
        const std::string centralExtra = zip64Extra + e.centralExtra;

        PutU32(archive, e.badLocalSignature ? 0x04034b51 : 0x04034b50);
        PutU16(archive, zip64 ? 45 : 20);                     // version needed
        PutU16(archive, flags);
        PutU16(archive, e.localMethod ? *e.localMethod : e.method);
        PutU32(archive, e.dosDateTime);
        PutU32(archive, e.localCrc ? *e.localCrc : described ? 0 : crc);
        PutU32(archive, described ? 0 : sizeField(claimedSize));
        PutU32(archive, described ? 0 : sizeField(size));
        PutU16(archive, static_cast<uint32_t>(localName.size()));
        PutU16(archive, static_cast<uint32_t>(localExtra.size()));
        archive += localName + localExtra + stored;
        if (described) {
            if (e.descriptor == Descriptor::kWithSignature) PutU32(archive, 0x08074b50);
            PutU32(archive, crc);
            PutU32(archive, static_cast<uint32_t>(claimedSize));
            PutU32(archive, static_cast<uint32_t>(size));
        }

        PutU32(directory, 0x02014b50);
        PutU16(directory, e.versionMadeBy);
        PutU16(directory, zip64 ? 45 : 20);
        PutU16(directory, flags);
        PutU16(directory, e.method);
        PutU32(directory, e.dosDateTime);
        PutU32(directory, crc);
        PutU32(directory, sizeField(claimedSize));
        PutU32(directory, sizeField(size));
        PutU16(directory, static_cast<uint32_t>(e.name.size()));
        PutU16(directory, static_cast<uint32_t>(centralExtra.size()));
        PutU16(directory, 0);                                 // comment length
        PutU16(directory, 0);                                 // disk number
        PutU16(directory, 0);                                 // internal attributes
        PutU32(directory, e.externalAttributes);
        PutU32(directory, offset);
        directory += e.name + centralExtra;
    }
    uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    PutU32(archive, 0x06054b50);
    PutU16(archive, 0);
    PutU16(archive, 0);
    PutU16(archive, static_cast<uint32_t>(entries.size()));
    PutU16(archive, static_cast<uint32_t>(entries.size()));
    PutU32(archive, static_cast<uint32_t>(directory.size()));
    PutU32(archive, directoryOffset);
    PutU16(archive, 0);                                       // comment length
    return archive;
}

// Writes bytes to a file (byte for byte, an ANSI path); true on success.
inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace testzip
