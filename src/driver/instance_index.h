// The driver's index of the instances it has handed out: instance keys per
// (entity name, index) and the table of data-set comments of the open file.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace EboFile {
class TOMeasMatrix;
}

namespace driver {

// instance key -> index
using KeyToIndex = std::map<uint32_t, int32_t>;
// entity name, exactly as the request spelled it -> (index -> instance key)
using EntityKeys = std::map<std::string, std::unique_ptr<std::map<int32_t, uint32_t>>>;
// comment position -> (comment name, comment text)
using CommentTable = std::map<int32_t, std::pair<std::string, std::string>>;

// The comment table of a loaded file: every comment position whose name or
// text is not empty.
CommentTable ReadCommentTable(EboFile::TOMeasMatrix &reader);

// NextInstanceKey: the one source of instance keys for the whole process,
// shared by every driver object, so that keys stay unique across driver
// objects (also when a host drives several of them from several threads).
// Starts at 1; 0 means "no key" and is never handed out.
extern std::atomic<uint32_t> NextInstanceKey;

// Takes the next key from NextInstanceKey.
uint32_t DrawInstanceKey();

// The value of an instance's id attribute: the key's 32-bit pattern as the
// host's signed 64-bit number.
inline int64_t IdAttributeValue(uint32_t key) {
    return static_cast<int32_t>(key);
}

}  // namespace driver
