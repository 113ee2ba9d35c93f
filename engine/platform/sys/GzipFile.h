#pragma once

#include <string>

namespace zq::platform {

// A gzip file read or written through zlib's stream interface.
class GzipFile {
public:
    GzipFile() = default;
    ~GzipFile() { Close(); }
    GzipFile(const GzipFile&) = delete;
    GzipFile& operator=(const GzipFile&) = delete;

    // The mode is zlib's: "rb" to read, "wb6" to write at compression level 6. Path in UTF-8.
    bool Open(const std::string& path, const char* mode);
    // Closes and flushes; false when the last data could not be written or the stream was damaged.
    bool Close();

    // Bytes read (uncompressed), 0 at the end, -1 on an error (a damaged or cut stream).
    int Read(void* buffer, unsigned size);
    bool Write(const void* data, unsigned size);
    // True when the file being read is not gzip data (zlib would pass it through unchanged).
    // Meaningful after the first Read.
    bool IsPlainData() const;

private:
    void* m_File = nullptr;
};

} // namespace zq::platform
