// The running application as the shell hands it to the command bodies.
#pragma once

#include <filesystem>
#include <optional>

#include "lib/app_context.hpp"
#include "lib/result.hpp"

namespace kavelo {

class AppHandle {
public:
    virtual ~AppHandle() = default;

    virtual const AppContext& context() const = 0;
    // The application-data folder named after the identifier; the error is
    // the shell's text.
    virtual Result<std::filesystem::path> app_data_dir() const = 0;
    // The folder of the installed resources, when the shell can give it.
    virtual std::optional<std::filesystem::path> resource_dir() const = 0;
    // Ends the event loop and starts the program anew once the current
    // command has been answered.
    virtual void request_restart() = 0;
};

}  // namespace kavelo
