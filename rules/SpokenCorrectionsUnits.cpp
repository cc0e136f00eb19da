#include "rules/SpokenCorrectionsRules.h"

namespace sayloft::SpokenCorrections {

std::vector<Rule> unitRules()
{
    return {};
}

} // namespace sayloft::SpokenCorrections
