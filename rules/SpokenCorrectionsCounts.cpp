#include "rules/SpokenCorrectionsRules.h"

namespace sayloft::SpokenCorrections {

std::vector<Rule> countRules()
{
    return {};
}

} // namespace sayloft::SpokenCorrections
