// Byte buffers for whole-scene snapshots: a writer appends plain values, a
// reader takes them back in the same order. The engine parts that keep state of
// their own (animators, the physics world, the clocks) write and read it here,
// so that the game can save the state of a scene in play and put it back
// exactly, to branch play from it. A snapshot is only read back into the scene
// it was taken in: it may hold the identity of objects, never their content.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math.h"

namespace engine {

class StateWriter {
public:
    explicit StateWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    // Scalars, enumerations and the float vectors of math.h (no padding, so equal
    // states give equal bytes).
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, Vector3> ||
                          std::is_same_v<T, Quaternion> || std::is_pointer_v<T>,
                      "only plain values without padding");
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        out_.insert(out_.end(), p, p + sizeof(T));
    }
    void Put(bool value) { out_.push_back(value ? 1 : 0); }
    void PutString(const std::string& s) {
        Put(static_cast<std::uint32_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    template <class T>
    void PutVector(const std::vector<T>& v) {
        Put(static_cast<std::uint32_t>(v.size()));
        for (const T& x : v)
            Put(x);
    }
    size_t size() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
};

class StateReader {
public:
    StateReader(const std::uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    explicit StateReader(const std::vector<std::uint8_t>& bytes) : StateReader(bytes.data(), bytes.size()) {}
    // Reads into `value`; past the end of the buffer it leaves `value` as it is and the
    // reader is no longer ok.
    template <class T>
    void Get(T& value) {
        if (!Take(sizeof(T))) return;
        std::memcpy(&value, p_ - sizeof(T), sizeof(T));
    }
    void Get(bool& value) {
        if (Take(1)) value = p_[-1] != 0;
    }
    template <class T>
    T Get() {
        T v{};
        Get(v);
        return v;
    }
    void GetString(std::string& s) {
        std::uint32_t n = Get<std::uint32_t>();
        if (!Take(n)) return;
        s.assign(reinterpret_cast<const char*>(p_ - n), n);
    }
    template <class T>
    void GetVector(std::vector<T>& v) {
        std::uint32_t n = Get<std::uint32_t>();
        if (!ok_ || n > static_cast<size_t>(end_ - p_)) {
            ok_ = false;
            return;
        }
        v.resize(n);
        for (T& x : v)
            Get(x);
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    // Marks the snapshot as one this scene cannot take (a part has changed shape).
    void Fail() { ok_ = false; }

private:
    bool Take(size_t n) {
        if (!ok_ || static_cast<size_t>(end_ - p_) < n) {
            ok_ = false;
            return false;
        }
        p_ += n;
        return true;
    }
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

// A 64-bit digest of a byte range, eight bytes a step: what tells equal snapshots apart
// from different ones.
inline std::uint64_t HashBytes(const std::uint8_t* data, size_t size,
                               std::uint64_t h = 1469598103934665603ull) {
    constexpr std::uint64_t k = 0x9e3779b97f4a7c15ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    h ^= h >> 32;
    return h * k;
}

}  // namespace engine
