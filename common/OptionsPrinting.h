#pragma once
#include "OptionsFont.h"

// The report's text font, section "Printing".
class OptionsPrinting : public OptionsFont
{
    Q_OBJECT
public:
    explicit OptionsPrinting(QObject* parent = nullptr);
};
