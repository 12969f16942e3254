// The application handle over the platform layer's folders; shells and the
// command-line runner derive from it for their way of restarting.
#pragma once

#include "lib/app_handle.hpp"
#include "platform/folders.hpp"

namespace kavelo {

class PlatformAppHandle : public AppHandle {
public:
    explicit PlatformAppHandle(const AppContext& context) : context_(context) {}

    const AppContext& context() const override { return context_; }
    Result<std::filesystem::path> app_data_dir() const override { return platform::app_data_dir(context_.identifier); }
    std::optional<std::filesystem::path> resource_dir() const override { return platform::resource_dir(); }

private:
    const AppContext& context_;
};

}  // namespace kavelo
