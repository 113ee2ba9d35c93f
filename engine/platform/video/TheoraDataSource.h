#pragma once

#include <cstdint>
#include <string>

namespace zq::platform::video {

// Where a video clip reads its bytes. The kit's worker thread calls it; a source serves one clip.
class TheoraDataSource {
public:
    virtual ~TheoraDataSource() = default;
    // Copies up to n bytes; the count copied, 0 at the end.
    virtual int Read(void* destination, int n) = 0;
    // A short description for log lines.
    virtual std::string Repr() = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Size() = 0;
    virtual uint64_t Tell() = 0;
};

} // namespace zq::platform::video
