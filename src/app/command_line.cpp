/*
 * Turns the argument list into Options, or into one error line. parseCommandLine() walks the
 * arguments once from left to right, taking a value from the next argument where an option needs
 * one and passing times and key events to the two helpers. The first bad option or value ends the
 * parse. Rules about which options go together are checked after the loop, so options may come in
 * any order. A repeated option overwrites the earlier value, except --press and --hold, which add
 * up.
 */
#include "app/command_line.hpp"

#include <charconv>

namespace nw {

namespace {

// The number must fill the whole text: "2.5" passes, while "2.5s" stops at the s and fails, as
// does empty text. The last test turns away negative values and also NaN, which compares false.
// `out` may already be written when this returns false, so callers must go by the result.
bool parseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= 0;
}

// KEY@T, or KEY@T1-T2 for a hold.
bool parseKeyEvent(const std::string& text, bool hold, KeyEvent& out, std::string& error) {
    const auto at = text.rfind('@');
    if (at == std::string::npos || at == 0) {
        error = "expected KEY@" + std::string(hold ? "T1-T2" : "T") + ", got '" + text + "'";
        return false;
    }
    const auto key = keyFromName(text.substr(0, at));
    if (!key) {
        error = "unknown key '" + text.substr(0, at) + "'";
        return false;
    }
    out.key = *key;
    const std::string times = text.substr(at + 1);
    if (!hold) {
        if (!parseSeconds(times, out.downAt)) {
            error = "bad time in '" + text + "'";
            return false;
        }
        out.upAt = out.downAt;
        return true;
    }
    // "1-2.5" splits into 1 and 2.5. Equal ends are accepted, while "3-1" fails the last
    // comparison and "1--3" fails because its second part is negative.
    const auto dash = times.find('-');
    if (dash == std::string::npos || !parseSeconds(times.substr(0, dash), out.downAt) ||
        !parseSeconds(times.substr(dash + 1), out.upAt) || out.upAt < out.downAt) {
        error = "bad time range in '" + text + "' (want T1-T2 with T1 <= T2)";
        return false;
    }
    return true;
}

}  // namespace

const char* usageText() {
    return "usage: neuroweave [--data-dir DIR] [--face network|anatomy] [--open NAME]\n"
           "                  [--headless --run SECONDS [--frame-dt S] [--press KEY@T]...\n"
           "                   [--hold KEY@T1-T2]... [--save-as NAME] [--trace FILE.csv]]\n"
           "                  [--seed N] [--screenshot FILE.png [--frames N]]\n";
}

std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool sawRun = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` onto the value, so the loop's own increment then passes it. The next argument
        // is taken as it stands, even if it looks like an option: "--open --headless" opens the
        // name "--headless".
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--face") {
            if (!value(v)) return std::nullopt;
            if (v == "network") {
                o.face = Face::Network;
            } else if (v == "anatomy") {
                o.face = Face::Anatomy;
            } else {
                error = "--face takes network or anatomy, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--open") {
            if (!value(v)) return std::nullopt;
            o.open = v;
        } else if (a == "--run") {
            if (!value(v)) return std::nullopt;
            if (!parseSeconds(v, o.runSeconds)) {
                error = "--run takes a number of seconds, got '" + v + "'";
                return std::nullopt;
            }
            // Kept apart from runSeconds because 0 is a valid run time and also the default, so
            // the number alone can't tell whether --run was given.
            sawRun = true;
        } else if (a == "--frame-dt") {
            if (!value(v)) return std::nullopt;
            // parseSeconds() lets 0 through, so the lower bound has to be excluded here.
            if (!parseSeconds(v, o.frameDt) || o.frameDt <= 0 || o.frameDt > 1) {
                error = "--frame-dt takes seconds above 0 and at most 1, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--press" || a == "--hold") {
            if (!value(v)) return std::nullopt;
            KeyEvent e;
            if (!parseKeyEvent(v, a == "--hold", e, error)) {
                // The helper doesn't know which option it serves, so the name is put in front:
                // "--press: unknown key 'X'".
                error = a + ": " + error;
                return std::nullopt;
            }
            // Events stay in the order given; nothing here sorts them by time.
            o.keys.push_back(e);
        } else if (a == "--save-as") {
            if (!value(v)) return std::nullopt;
            o.saveAs = v;
        } else if (a == "--trace") {
            if (!value(v)) return std::nullopt;
            o.trace = v;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            std::uint64_t seed = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            // Reading into an unsigned type refuses a minus sign, and a number beyond 64 bits sets
            // `ec`. The pointer test catches trailing text such as "12x".
            if (ec != std::errc() || p != v.data() + v.size()) {
                error = "--seed takes a whole number, got '" + v + "'";
                return std::nullopt;
            }
            // Stored as an optional, so a given seed of 0 differs from no seed.
            o.seed = seed;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            int n = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || p != v.data() + v.size() || n < 1) {
                error = "--frames takes a whole number of at least 1, got '" + v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Only now is it known whether --run appeared anywhere, before or after --headless.
    if (o.headless && !sawRun) {
        error = "--headless needs --run SECONDS";
        return std::nullopt;
    }
    if (!o.headless && (sawRun || !o.keys.empty() || o.saveAs || o.trace)) {
        error = "--run, --press, --hold, --save-as and --trace belong to --headless";
        return std::nullopt;
    }
    if (o.headless && o.screenshot) {
        error = "--screenshot needs a window; leave out --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace nw
