/*
 * Holds the listeners in one list, in order of registration, and looks them up by event name. Ids
 * count up from 1, and clear() does not restart them.
 */
#include "shell/event_hub.hpp"

#include <algorithm>

namespace kavelo::shell {

std::uint32_t EventHub::listen(std::string event, std::uint64_t handler) {
    const std::uint32_t id = next_id_++;
    listeners_.push_back(EventListener{id, std::move(event), handler});
    return id;
}

void EventHub::unlisten(std::string_view event, std::uint32_t id) {
    std::erase_if(listeners_, [&](const EventListener& listener) { return listener.id == id && listener.event == event; });
}

std::vector<EventListener> EventHub::listeners_of(std::string_view event) const {
    // A copy, so the caller can go on iterating when the list changes meanwhile.
    std::vector<EventListener> found;
    std::copy_if(listeners_.begin(), listeners_.end(), std::back_inserter(found),
                 [&](const EventListener& listener) { return listener.event == event; });
    return found;
}

}  // namespace kavelo::shell
