#include "platform/settings_store.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/number_text.hpp"

namespace nw {
namespace {

// File layout, one entry a line, every line ending in a newline:
//   i <key> <decimal int>
//   s <key> <text>
// Keys escape backslash, space, newline and carriage return; texts escape all but the space.
// Lines starting with '#' are comments.
constexpr std::string_view kHeader = "# neuroweave settings\n";

void appendEscaped(std::string& out, std::string_view text, bool escapeSpace) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                if (escapeSpace) {
                    out += "\\s";
                } else {
                    out += ' ';
                }
                break;
            default:
                out += c;
        }
    }
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 's':
                out += ' ';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::string systemError(std::string_view what, const std::filesystem::path& path, int code) {
    std::string message(what);
    message += ' ';
    message += path.string();
    message += ": ";
    message += std::strerror(code);
    return message;
}

// Reads the whole file; nullopt with errno set on failure.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int code = errno;
            ::close(fd);
            errno = code;
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

bool SettingsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        if (const std::string* value = std::get_if<std::string>(&found->second)) return *value;
    }
    return std::string(defaultValue);
}

bool SettingsStore::setInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), Value{value});
    return save();
}

bool SettingsStore::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value{std::string(value)});
    return save();
}

bool SettingsStore::deleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found == values_.end()) return true;
    values_.erase(found);
    return save();
}

bool SettingsStore::deleteAll() {
    values_.clear();
    return save();
}

void SettingsStore::load() {
    values_.clear();
    lastError_.clear();
    errno = 0;
    const std::optional<std::string> content = readFile(file_);
    if (!content) {
        // No file yet is the normal first run, not an error.
        if (errno != ENOENT) lastError_ = systemError("cannot read settings", file_, errno);
        return;
    }

    int badLines = 0;
    int firstBadLine = 0;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < content->size()) {
        const std::size_t end = content->find('\n', start);
        ++lineNumber;
        // A last line without its newline is what a cut-off write leaves; its value may be
        // cut short too, so it is not trusted.
        const bool complete = end != std::string::npos;
        std::string_view line(content->data() + start, (complete ? end : content->size()) - start);
        start = complete ? end + 1 : content->size();
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        bool parsed = false;
        const std::size_t keyEnd = line.size() > 2 ? line.find(' ', 2) : std::string_view::npos;
        if (complete && line.size() > 2 && (line[0] == 'i' || line[0] == 's') && line[1] == ' ' &&
            keyEnd != std::string_view::npos) {
            const std::optional<std::string> key = unescape(line.substr(2, keyEnd - 2));
            const std::string_view rawValue = line.substr(keyEnd + 1);
            if (key && line[0] == 'i') {
                std::int32_t value = 0;
                if (parseInt(rawValue, value)) {
                    values_.insert_or_assign(*key, Value{static_cast<int>(value)});
                    parsed = true;
                }
            } else if (key) {
                if (std::optional<std::string> value = unescape(rawValue)) {
                    values_.insert_or_assign(*key, Value{std::move(*value)});
                    parsed = true;
                }
            }
        }
        if (!parsed && ++badLines == 1) firstBadLine = lineNumber;
    }
    if (badLines > 0) {
        lastError_ = file_.string() + ": skipped " + std::to_string(badLines) +
                     " unreadable line(s), the first at line " + std::to_string(firstBadLine);
    }
}

bool SettingsStore::save() {
    std::string content(kHeader);
    for (const auto& [key, value] : values_) {
        const bool isInt = std::holds_alternative<int>(value);
        content += isInt ? "i " : "s ";
        appendEscaped(content, key, true);
        content += ' ';
        if (isInt) {
            content += formatInt(std::get<int>(value));
        } else {
            appendEscaped(content, std::get<std::string>(value), false);
        }
        content += '\n';
    }

    const std::filesystem::path folder =
        file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    // The temporary file sits in the same folder so that the rename stays within one file system
    // and is atomic; a unique name keeps two running instances from writing into the same one.
    std::string temporary = (folder / ("." + file_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        lastError_ = systemError("cannot create a temporary file for", file_, errno);
        return false;
    }
    const auto fail = [&](std::string_view what) {
        const int code = errno;
        ::unlink(temporary.c_str());
        lastError_ = systemError(what, file_, code);
        return false;
    };
    if (!writeAll(fd, content)) {
        ::close(fd);
        return fail("cannot write settings");
    }
    // Flush before the rename: otherwise a power cut could leave the new name on empty data.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot flush settings");
    }
    if (::close(fd) != 0) return fail("cannot write settings");
    if (::rename(temporary.c_str(), file_.c_str()) != 0) return fail("cannot replace settings");

    // Make the rename itself durable. Some file systems refuse to sync a folder; the data is
    // already safe then, so that is not reported.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    lastError_.clear();
    return true;
}

}  // namespace nw
