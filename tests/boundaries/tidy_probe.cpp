// Read by the check that clang-tidy finds faults (never built): a string used after it was moved.
#include <string>
#include <utility>

std::string joinedAfterMove() {
    std::string a = "left";
    std::string b = std::move(a);
    return a + b;
}
