// A process-wide numeric locale with a decimal comma for the tests of the
// numeric-locale guard; tests skip when the machine has none installed.
#pragma once

#include <clocale>
#include <cstdio>
#include <string>

namespace unittest {

class CommaLocale {
public:
    CommaLocale() {
        const char *current = std::setlocale(LC_NUMERIC, nullptr);
        previous_ = current != nullptr ? current : "C";
        for (const char *name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "German"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr && Format(1.5) == "1,5") {
                installed_ = true;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, previous_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;

    bool installed() const { return installed_; }

    // value as the C run-time formats it in the calling thread's locale.
    static std::string Format(double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
        return buffer;
    }

private:
    std::string previous_;
    bool installed_ = false;
};

}  // namespace unittest

#define SKIP_WITHOUT_COMMA_LOCALE(locale) \
    if (!(locale).installed()) GTEST_SKIP() << "no locale with a decimal comma installed"
