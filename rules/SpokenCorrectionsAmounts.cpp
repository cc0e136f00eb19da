#include "rules/SpokenCorrectionsRules.h"

namespace sayloft::SpokenCorrections {

std::vector<Rule> amountRules()
{
    return {};
}

} // namespace sayloft::SpokenCorrections
