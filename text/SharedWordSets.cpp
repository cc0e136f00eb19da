#include "text/SharedWordSets.h"

#include "text/Text.h"

namespace sayloft::DeterministicFormat {

const std::u16string& closingPhrases()
{
    static const std::u16string joined = text::join({
        u"Thank you so much", u"Thank you very much", u"Thank you again", u"Thank you in advance",
        u"Thank you as always", u"Thank you", u"Thanks so much", u"Thanks a lot", u"Thanks a bunch",
        u"Thanks a million", u"Thanks again", u"Thanks in advance", u"Thanks as always",
        u"Thanks very much", u"Thanks", u"Many thanks", u"Much appreciated", u"Appreciate it",
        u"Best regards", u"Kind regards", u"Warm regards", u"Warmest regards", u"Regards",
        u"Best wishes", u"All the best", u"All my best", u"Best", u"Cheers", u"Sincerely",
        u"Yours sincerely", u"Yours truly", u"With appreciation", u"With gratitude", u"With thanks",
        u"Respectfully", u"Warmly", u"Cordially",
    }, u"|");
    return joined;
}

const WordSet& commonAbbreviations()
{
    static const WordSet words{u"mr.", u"mrs.", u"ms.", u"dr.", u"prof.", u"e.g.", u"i.e.", u"etc.", u"a.m.", u"p.m."};
    return words;
}

const WordSet& titleAbbreviations()
{
    static const WordSet words{
        u"mr.", u"mrs.", u"ms.", u"dr.", u"prof.", u"gen.", u"col.", u"capt.", u"sgt.", u"lt.", u"rev.",
        u"hon.", u"sen.", u"rep.", u"gov.", u"pres.", u"adm.", u"maj.", u"cmdr.", u"mt.", u"fr.", u"messrs.",
    };
    return words;
}

const WordSet& extendedAbbreviations()
{
    static const WordSet words{
        u"st.", u"ave.", u"rd.", u"blvd.", u"apt.", u"ste.", u"ft.", u"inc.", u"ltd.", u"co.", u"corp.",
        u"jr.", u"sr.", u"esq.", u"no.", u"vs.", u"dept.", u"est.", u"approx.", u"vol.", u"ext.", u"ed.",
        u"fig.", u"pp.", u"min.", u"max.", u"ph.d.", u"jan.", u"feb.", u"mar.", u"apr.", u"jun.", u"jul.",
        u"aug.", u"sept.", u"sep.", u"oct.", u"nov.", u"dec.", u"univ.", u"bros.", u"assoc.", u"assocs.",
        u"assn.", u"pty.", u"mfg.", u"intl.", u"natl.", u"bldg.", u"hwy.", u"pkwy.", u"ln.", u"ct.", u"pl.",
        u"sq.", u"al.", u"cf.", u"viz.", u"ibid.", u"ff.", u"depts.", u"mgr.", u"mgmt.", u"attn.", u"hosp.",
    };
    return words;
}

const WordSet& nameParticles()
{
    static const WordSet words{u"de", u"la", u"le", u"van", u"von", u"der", u"den", u"du", u"di", u"da", u"del", u"bin"};
    return words;
}

} // namespace sayloft::DeterministicFormat
