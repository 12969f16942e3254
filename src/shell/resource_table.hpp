// Handles that the shell gives to the page (an offered update, a downloaded
// package): the page holds the number, the shell the object, until the page
// releases it.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>

namespace kavelo::shell {

class ResourceTable {
public:
    template <class T>
    std::uint32_t add(std::shared_ptr<T> resource) {
        const std::uint32_t rid = next_rid_++;
        resources_[rid] = std::move(resource);
        return rid;
    }

    // The resource of the handle when it exists and has that type.
    template <class T>
    std::shared_ptr<T> get(std::uint32_t rid) const {
        const auto found = resources_.find(rid);
        if (found == resources_.end()) return nullptr;
        const auto* resource = std::any_cast<std::shared_ptr<T>>(&found->second);
        return resource != nullptr ? *resource : nullptr;
    }

    // False when there was no such handle.
    bool close(std::uint32_t rid) { return resources_.erase(rid) > 0; }
    void clear() { resources_.clear(); }

private:
    std::map<std::uint32_t, std::any> resources_;
    std::uint32_t next_rid_ = 1;
};

}  // namespace kavelo::shell
