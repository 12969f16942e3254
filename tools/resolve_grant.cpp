// Build tool: resolves the window grants of config/capabilities against the
// shell's permission vocabulary in config/permissions and writes a C++ source
// with the allowed operations and the opener's address scope.
//
//   resolve_grant OUT.cpp PERMISSIONS_DIR CAPABILITY.json...
//
// Vocabulary: one file per service area with its request prefix, its
// operations (each has the permissions allow-<op> and deny-<op>, underscores
// written as dashes) and its default set; an area may instead list the
// default sets of other areas ("core"). A grant names permissions as
// "<area>:default", "<area>:allow-<op>" or "<area>:deny-<op>"; denials win.
// Unknown names fail the build.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

[[noreturn]] void die(const std::string& message) {
    std::cerr << "resolve_grant: " << message << "\n";
    std::exit(1);
}

json read_json(const fs::path& path) {
    std::ifstream in(path);
    if (!in) die("cannot read " + path.string());
    try {
        return json::parse(in);
    } catch (const std::exception& error) {
        die(path.string() + ": " + error.what());
    }
}

struct Area {
    std::string prefix;
    std::vector<std::string> operations;
    std::vector<std::string> default_set;  // permission names, or "<area>:default" for an umbrella area
    bool umbrella = false;
};

std::string permission_of(const std::string& operation) {
    std::string name = operation;
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

class Vocabulary {
public:
    explicit Vocabulary(const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const json data = read_json(file);
            Area area;
            const std::string name = data.at("area").get<std::string>();
            area.default_set = data.at("default").get<std::vector<std::string>>();
            if (data.contains("operations")) {
                area.prefix = data.at("requestPrefix").get<std::string>();
                area.operations = data.at("operations").get<std::vector<std::string>>();
            } else {
                area.umbrella = true;
            }
            if (!areas_.emplace(name, std::move(area)).second) die("area defined twice: " + name);
        }
    }

    // Adds the operations of one permission to allowed or denied.
    void apply(const std::string& permission, std::set<std::string>& allowed, std::set<std::string>& denied,
               int depth = 0) const {
        if (depth > 8) die("default sets nest too deeply at " + permission);
        const auto colon = permission.rfind(':');
        if (colon == std::string::npos) die("permission without area: " + permission);
        const std::string area_name = permission.substr(0, colon);
        const std::string local = permission.substr(colon + 1);
        const auto found = areas_.find(area_name);
        if (found == areas_.end()) die("unknown area in " + permission);
        const Area& area = found->second;
        if (local == "default") {
            for (const auto& entry : area.default_set) {
                apply(area.umbrella ? entry : area_name + ":" + entry, allowed, denied, depth + 1);
            }
            return;
        }
        for (const auto& operation : area.operations) {
            const std::string name = area.prefix + "|" + operation;
            if (local == "allow-" + permission_of(operation)) {
                allowed.insert(name);
                return;
            }
            if (local == "deny-" + permission_of(operation)) {
                denied.insert(name);
                return;
            }
        }
        die("unknown permission: " + permission);
    }

private:
    std::map<std::string, Area> areas_;
};

std::string cpp_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// "https://*" and "mailto:*" give their scheme; nothing narrower is supported.
std::string scheme_of_pattern(const std::string& pattern) {
    const auto colon = pattern.find(':');
    const std::string rest = colon == std::string::npos ? "" : pattern.substr(colon + 1);
    if (colon == std::string::npos || colon == 0 || (rest != "*" && rest != "//*")) {
        die("opener scope entries must have the form scheme:* or scheme://*: " + pattern);
    }
    std::string scheme = pattern.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: resolve_grant OUT.cpp PERMISSIONS_DIR CAPABILITY.json...\n";
        return 1;
    }
    const Vocabulary vocabulary(argv[2]);
    std::ostringstream grants;
    std::set<std::string> schemes;
    for (int i = 3; i < argc; ++i) {
        const json capability = read_json(argv[i]);
        const std::string origin = capability.at("origin").get<std::string>();
        if (origin != "local" && origin != "any") die(std::string(argv[i]) + ": origin must be local or any");
        std::set<std::string> allowed;
        std::set<std::string> denied;
        for (const auto& permission : capability.at("permissions")) {
            vocabulary.apply(permission.get<std::string>(), allowed, denied);
        }
        for (const auto& name : denied) allowed.erase(name);
        for (const auto& pattern : capability.value("openerScope", json::array())) {
            schemes.insert(scheme_of_pattern(pattern.get<std::string>()));
        }
        for (const auto& window : capability.at("windows")) {
            grants << "        WindowGrant{" << cpp_string(window.get<std::string>()) << ", GrantOrigin::"
                   << (origin == "local" ? "Local" : "Any") << ",\n            {";
            for (const auto& name : allowed) grants << "\n                " << cpp_string(name) << ",";
            grants << "\n            }},\n";
        }
    }

    std::ostringstream out;
    out << "// Generated by resolve_grant from config/; do not edit.\n#include \"lib/permission_tables.hpp\"\n\n"
        << "namespace kavelo {\n\nPermissionTables resolved_permission_tables() {\n    PermissionTables tables;\n"
        << "    tables.grants = {\n" << grants.str() << "    };\n    tables.opener_schemes = {";
    for (const auto& scheme : schemes) out << cpp_string(scheme) << ", ";
    out << "};\n    return tables;\n}\n\n}  // namespace kavelo\n";

    const std::string text = out.str();
    std::ifstream existing(argv[1], std::ios::binary);
    std::ostringstream previous;
    if (existing) previous << existing.rdbuf();
    if (previous.str() == text) return 0;
    std::ofstream file(argv[1], std::ios::binary);
    file << text;
    return file ? 0 : 1;
}
