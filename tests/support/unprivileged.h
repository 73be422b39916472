// Steps of a test taken as an ordinary user, for whom permission bits hold: the tests run as
// root, who may enter and read any folder.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace korvisto::testing {

// The ordinary user: nobody.
inline constexpr uid_t kNobody = 65534;

// Runs `step` in a child process that has become uid and gid kNobody without supplementary
// groups, and yields what `step` returned there; nullopt when the process cannot become that user
// (it does not run as root). Nothing that `step` changes in memory reaches the caller: it tells
// what it saw by what it returns. A child that ends otherwise than by returning from `step`
// yields a text that says how it ended.
std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& step);

}  // namespace korvisto::testing
