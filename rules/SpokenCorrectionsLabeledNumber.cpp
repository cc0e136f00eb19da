#include "rules/SpokenCorrectionsRules.h"

namespace sayloft::SpokenCorrections {

std::vector<Rule> labeledNumberRules()
{
    return {};
}

} // namespace sayloft::SpokenCorrections
