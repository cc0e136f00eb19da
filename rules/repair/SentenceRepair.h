#pragma once
// Sentence repair over the tidy pass's word tokens: every entry point the formatter calls and
// the helpers the rule families share.
//
// The formatter calls mergeIntroClauseSentences then repairFalseSentenceBreaks in its lighter
// mode, repairSentenceBoundaries otherwise, and asks endsWithDanglingWord before it adds a
// final period.
#include "rules/repair/SentenceRepairBoundaries.h"
#include "rules/repair/SentenceRepairClauses.h"
#include "rules/repair/SentenceRepairDanglingWord.h"
#include "rules/repair/SentenceRepairFalseBreaks.h"
#include "rules/repair/SentenceRepairFragments.h"
#include "rules/repair/SentenceRepairHelpers.h"
#include "rules/repair/SentenceRepairIntroClause.h"
#include "rules/repair/SentenceRepairPhraseList.h"
#include "rules/repair/SentenceRepairSplitDomains.h"
#include "rules/repair/SentenceRepairTopicLead.h"
#include "rules/repair/SentenceRepairWordClasses.h"
