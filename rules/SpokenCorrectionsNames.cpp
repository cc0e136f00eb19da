#include "rules/SpokenCorrectionsRules.h"

namespace sayloft::SpokenCorrections {

std::vector<Rule> nameRules()
{
    return {};
}

} // namespace sayloft::SpokenCorrections
