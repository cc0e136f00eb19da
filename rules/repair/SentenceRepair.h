#pragma once
// Sentence repair over the tidy pass's word tokens: every entry point the formatter calls and
// the helpers the rule families share.
//
// The formatter calls mergeIntroClauseSentences then repairFalseSentenceBreaks in its lighter
// mode, repairSentenceBoundaries otherwise, and asks endsWithDanglingWord before it adds a
// final period.
#include "rules/SentenceRepairBoundaries.h"
#include "rules/SentenceRepairClauses.h"
#include "rules/SentenceRepairDanglingWord.h"
#include "rules/SentenceRepairFalseBreaks.h"
#include "rules/SentenceRepairFragments.h"
#include "rules/SentenceRepairHelpers.h"
#include "rules/SentenceRepairIntroClause.h"
#include "rules/SentenceRepairPhraseList.h"
#include "rules/SentenceRepairSplitDomains.h"
#include "rules/SentenceRepairTopicLead.h"
#include "rules/SentenceRepairWordClasses.h"
