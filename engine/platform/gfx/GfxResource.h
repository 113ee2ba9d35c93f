#pragma once

#include <cstdint>

namespace zq::platform::gfx {

class CGfxDevice;

// Base of the objects a device creates (textures, queries). They are counted like the interfaces
// they stand in for: creation hands out one reference, AddRef takes another, Release gives one
// back and the last Release destroys the object. The device holds its own references on what it
// has bound, so an object released by its owner while still bound lives until it is unbound.
// Objects that outlive their device are cut loose from it and keep working on their own data.
class CGfxResource
{
public:
    uint32_t AddRef() { return ++m_RefCount; }
    uint32_t Release();
    uint32_t GetRefCount() const { return m_RefCount; }

    // Null once the device has been destroyed.
    CGfxDevice* GetDevice() const { return m_Device; }

    CGfxResource(const CGfxResource&) = delete;
    CGfxResource& operator=(const CGfxResource&) = delete;

protected:
    explicit CGfxResource(CGfxDevice* device) : m_Device(device) {}
    virtual ~CGfxResource() = default;

private:
    friend class CGfxDevice;

    CGfxDevice* m_Device;
    uint32_t m_RefCount = 1;
};

inline void intrusive_ptr_add_ref(CGfxResource* r)
{
    r->AddRef();
}
inline void intrusive_ptr_release(CGfxResource* r)
{
    r->Release();
}

} // namespace zq::platform::gfx
