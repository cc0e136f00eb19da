#include "rules/SpokenCorrectionsRules.h"

namespace sayloft::SpokenCorrections {

std::vector<Rule> typedValueRules()
{
    return {};
}

} // namespace sayloft::SpokenCorrections
