#include "rules/SpokenCorrectionsRules.h"

namespace sayloft::SpokenCorrections {

std::vector<Rule> prepositionRules()
{
    return {};
}

} // namespace sayloft::SpokenCorrections
