/*
 * Collects entries in memory and lays out the whole archive in one pass when its bytes are asked
 * for. Local headers with their data go into one string and the matching central directory records
 * into another; the directory and the end record are appended last, once their offset and sizes
 * are known. Building does not change the writer, so more entries can be added and the archive
 * built again.
 */
#include "tests/support/ZipWriter.h"

#include <fstream>
#include <stdexcept>

#include <zlib.h>

namespace kestrova::test {
namespace {

// ZIP numbers are little-endian: 0x0800 is written as 00 08. Bits above the lowest sixteen are
// dropped.
void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

ZipWriter& ZipWriter::add(std::string name, std::string contents) {
    return add(Entry{std::move(name), std::move(contents)});
}

ZipWriter& ZipWriter::addStored(std::string name, std::string contents) {
    return add(Entry{std::move(name), std::move(contents), false});
}

ZipWriter& ZipWriter::add(Entry entry) {
    m_entries.push_back(std::move(entry));
    return *this;
}

ZipWriter& ZipWriter::setComment(std::string comment) {
    m_comment = std::move(comment);
    return *this;
}

// Negative window bits make zlib leave out its header and checksum, which ZIP does not expect
// around its data.
std::string ZipWriter::deflateRaw(const std::string& contents) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound gives the worst-case size for these settings, so a single Z_FINISH call can
    // complete the stream.
    std::string out(deflateBound(&stream, contents.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
    stream.avail_in = static_cast<uInt>(contents.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, Z_FINISH);
    // total_out has to be read before deflateEnd, and the state is released before the status
    // check can throw.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

// A local header takes 30 bytes plus the name. A first stored entry "a" containing "hi" therefore
// fills 30 + 1 + 2 = 33 bytes, and the next local header is recorded at offset 33.
std::string ZipWriter::bytes() const {
    std::string archive;
    std::string directory;
    std::vector<std::uint32_t> offsets;
    for (const Entry& entry : m_entries) {
        std::string encoded = entry.deflate ? deflateRaw(entry.contents) : entry.contents;
        // Only ever shortens: without the size test, resize would pad short data with zero bytes.
        if (entry.keepEncodedBytes && *entry.keepEncodedBytes < encoded.size()) {
            encoded.resize(*entry.keepEncodedBytes);
        }
        const std::uint16_t method = entry.recordedMethod.value_or(entry.deflate ? 8 : 0);
        // Defaults to the length after any cut, whereas the uncompressed size and the CRC below
        // still describe the full contents. The recorded values go into the local header as well
        // as the directory.
        const auto compressed =
            entry.recordedCompressedSize.value_or(static_cast<std::uint32_t>(encoded.size()));
        const auto uncompressed = entry.recordedUncompressedSize.value_or(
            static_cast<std::uint32_t>(entry.contents.size()));
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.contents.data()),
                  static_cast<uInt>(entry.contents.size())));
        const bool ownData = !entry.dataOfEntry;
        // Only offsets of earlier entries are present yet, so naming this entry or a later one
        // makes at() throw std::out_of_range.
        const auto offset =
            ownData ? static_cast<std::uint32_t>(archive.size()) : offsets.at(*entry.dataOfEntry);
        // Pushed for entries without data of their own too, which keeps positions in offsets equal
        // to positions in m_entries.
        offsets.push_back(offset);
        if (ownData) {
            put32(archive, 0x04034b50);
            put16(archive, 20);     // version needed
            put16(archive, 0x0800); // names are UTF-8
            put16(archive, method);
            put16(archive, 0);    // time
            put16(archive, 0x21); // date: 1980-01-01
            put32(archive, crc);
            put32(archive, compressed);
            put32(archive, uncompressed);
            put16(archive, static_cast<std::uint32_t>(entry.name.size()));
            put16(archive, 0); // extra
            archive += entry.name;
            archive += encoded;
        }

        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        put16(directory, 20); // needed
        put16(directory, 0x0800);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, compressed);
        put32(directory, uncompressed);
        put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += entry.name;
    }
    // Taken before the directory is appended, because the end record must point at the directory's
    // first byte.
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<std::uint32_t>(m_entries.size()));
    put16(archive, static_cast<std::uint32_t>(m_entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, static_cast<std::uint32_t>(m_comment.size()));
    archive += m_comment;
    return archive;
}

Bytes ZipWriter::toBytes() const {
    std::string archive = bytes();
    return Bytes(archive.begin(), archive.end());
}

std::filesystem::path ZipWriter::writeTo(const std::filesystem::path& path) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

} // namespace kestrova::test
