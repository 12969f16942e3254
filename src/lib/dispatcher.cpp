/*
 * Finds a command by name, runs its row and supplies the German texts for calls that go wrong.
 * Rejections for bad arguments come back from the row as ordinary answers, whereas exceptions are
 * caught here and turned into rejections. A name without a row is no rejection yet: the caller
 * gets an empty optional and decides what follows.
 */
#include "lib/command_table.hpp"

#include <exception>

namespace kavelo {

std::string missing_argument_text(std::string_view command, std::string_view key) {
    return "Der Befehl `" + std::string(command) + "` wurde ohne das Argument `" + std::string(key) +
           "` aufgerufen.";
}

std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason) {
    return "Ungültiges Argument `" + std::string(key) + "` für den Befehl `" + std::string(command) +
           "`: " + std::string(reason);
}

std::string arguments_not_object_text(std::string_view command) {
    return "Die Argumente des Befehls `" + std::string(command) + "` müssen ein JSON-Objekt sein.";
}

std::string unknown_command_text(std::string_view name) {
    return "Unbekannter Befehl `" + std::string(name) + "`.";
}

std::optional<Answer> dispatch(CommandTable table, std::string_view name, const json::Value& arguments,
                               AppHandle& app) {
    for (const CommandRow& row : table) {
        // Names match exactly, and the first matching row ends the search, so a later row of the
        // same name would never run.
        if (row.name != name) continue;
        try {
            return row.run(arguments, app);
        } catch (const std::exception& fault) {
            return Answer::rejection("Interner Fehler im Befehl `" + std::string(name) + "`: " + fault.what());
        } catch (...) {
            // A thrown value that is not a std::exception carries no what() text, so only the
            // command is named.
            return Answer::rejection("Interner Fehler im Befehl `" + std::string(name) + "`.");
        }
    }
    return std::nullopt;
}

}  // namespace kavelo
