// The page's event listeners: which callback of the page hears which event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavelo::shell {

struct EventListener {
    std::uint32_t id = 0;
    std::string event;
    // The page's callback id that receives {event, id, payload}.
    std::uint64_t handler = 0;
};

class EventHub {
public:
    std::uint32_t listen(std::string event, std::uint64_t handler);
    void unlisten(std::string_view event, std::uint32_t id);
    std::vector<EventListener> listeners_of(std::string_view event) const;
    // A new page keeps none of the old page's listeners.
    void clear() { listeners_.clear(); }

private:
    std::vector<EventListener> listeners_;
    std::uint32_t next_id_ = 1;
};

}  // namespace kavelo::shell
