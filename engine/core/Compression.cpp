#include "engine/core/Compression.h"

#include "engine/core/FileAccess.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/GzipFile.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace zq::core {

namespace {

constexpr unsigned kChunk = 32768;

// The destination is written as a new file renamed over it at the end: the source may be the
// destination itself (it is read to the end first), and a failure keeps what the destination held.
bool OpenDestination(platform::AtomicFile& out, const std::wstring& destination)
{
    return !destination.empty() && out.Open(platform::NativePath(misc::WideToUtf8(destination)));
}

// Deflates the whole file into out as a gzip stream: the bytes gzopen's "wb6" writes.
bool DeflateFile(std::FILE* in, platform::AtomicFile& out)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<unsigned char> input(kChunk);
    std::vector<unsigned char> output(kChunk);
    bool ok = true;
    for (int flush = Z_NO_FLUSH; ok && flush != Z_FINISH;) {
        const std::size_t n = std::fread(input.data(), 1, input.size(), in);
        if (n == 0) {
            if (std::ferror(in)) {
                ok = false;
                break;
            }
            flush = Z_FINISH;
        }
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(n);
        do {
            stream.next_out = output.data();
            stream.avail_out = kChunk;
            if (deflate(&stream, flush) == Z_STREAM_ERROR || !out.Write(output.data(), kChunk - stream.avail_out)) {
                ok = false;
                break;
            }
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return ok;
}

} // namespace

bool Compress(const std::wstring& source, const std::wstring& destination)
{
    std::FILE* in = FileOpenW(source, L"rb");
    if (!in)
        return false;
    platform::AtomicFile out;
    const bool ok = OpenDestination(out, destination) && DeflateFile(in, out);
    std::fclose(in);
    return ok && out.Commit();
}

bool Uncompress(const std::wstring& source, const std::wstring& destination)
{
    platform::GzipFile in;
    if (!in.Open(misc::WideToAnsi(source), "rb"))
        return false;
    platform::AtomicFile out;
    if (!OpenDestination(out, destination)) {
        in.Close();
        return false;
    }
    std::vector<char> buffer(kChunk);
    bool ok = true;
    for (bool first = true;; first = false) {
        const int n = in.Read(buffer.data(), kChunk);
        // zlib hands a file that is not gzip data through unchanged; that is no restored file.
        if (n < 0 || (first && in.IsPlainData())) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!out.Write(buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ok = in.Close() && ok;
    return ok && out.Commit();
}

} // namespace zq::core
