#include "engine/core/Compression.h"

#include "engine/core/FileAccess.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/GzipFile.h"

#include <cstdio>
#include <vector>

namespace zq::core {

namespace {

constexpr unsigned kChunk = 32768;

} // namespace

bool Compress(const std::wstring& source, const std::wstring& destination)
{
    std::FILE* in = FileOpenW(source, L"rb");
    if (!in)
        return false;
    platform::GzipFile out;
    if (!out.Open(misc::WideToAnsi(destination), "wb6")) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buffer(kChunk);
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n == 0) {
            ok = !std::ferror(in);
            break;
        }
        if (!out.Write(buffer.data(), static_cast<unsigned>(n))) {
            ok = false;
            break;
        }
    }
    // Closing writes the last block and the trailer: its failure is a failed compression.
    ok = out.Close() && ok;
    std::fclose(in);
    return ok;
}

bool Uncompress(const std::wstring& source, const std::wstring& destination)
{
    platform::GzipFile in;
    if (!in.Open(misc::WideToAnsi(source), "rb"))
        return false;
    std::FILE* out = FileOpenW(destination, L"wb");
    if (!out) {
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
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
            ok = false;
            break;
        }
    }
    ok = std::fclose(out) == 0 && ok;
    ok = in.Close() && ok;
    return ok;
}

} // namespace zq::core
