// A target with a planted fault, for the test that the corpus driver finds a fault that only
// a mutation reaches and prints and saves the input: it aborts on a zero-width space, a token
// of the dictionary that no corpus file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find("\xe2\x80\x8b") != std::string_view::npos)
        std::abort();
    return 0;
}
