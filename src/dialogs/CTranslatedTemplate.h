#pragma once

#include "ui/CTemplateDialog.h"

#include <QCoreApplication>
#include <QString>

#include <span>
#include <vector>

// One control of a dialog template whose text is translatable: the text is the source text
// (marked with QT_TRANSLATE_NOOP in the template's table), translated when the dialog is made.
// A translation may need more room than the Chinese it replaces: once any text of the template
// is translated, a control with a rectangle `translated` takes that one in place of its own (an
// edit too, which moves to make room for its label).
struct TranslatableControl
{
    struct Units
    {
        int x = 0, y = 0, cx = 0, cy = 0;
        constexpr bool IsNull() const { return cx == 0 && cy == 0; }
    };

    int id;
    ControlTemplate::Kind kind;
    const char* text;
    int x, y, cx, cy;
    Units translated = {};
};

// A dialog template with its texts in the program's language, for the constructor of a
// CTemplateDialog: made as a temporary in the base's initialiser, it lives until the controls
// have been created from it.
class CTranslatedTemplate
{
public:
    CTranslatedTemplate(const char* context, std::span<const TranslatableControl> controls)
    {
        // Every text first, so that the views below stay on their strings.
        m_texts.reserve(controls.size());
        bool translated = false;
        for (const TranslatableControl& control : controls) {
            m_texts.push_back(*control.text ? QCoreApplication::translate(context, control.text)
                                            : QString());
            translated = translated || m_texts.back() != QString::fromUtf8(control.text);
        }
        m_controls.reserve(controls.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const TranslatableControl& c = controls[i];
            const TranslatableControl::Units units =
                translated && !c.translated.IsNull()
                    ? c.translated
                    : TranslatableControl::Units{c.x, c.y, c.cx, c.cy};
            m_controls.push_back({c.id, c.kind, m_texts[i], units.x, units.y, units.cx, units.cy});
        }
    }
    CTranslatedTemplate(const CTranslatedTemplate&) = delete;
    CTranslatedTemplate& operator=(const CTranslatedTemplate&) = delete;

    std::span<const ControlTemplate> Controls() const { return m_controls; }

private:
    std::vector<QString> m_texts;
    std::vector<ControlTemplate> m_controls;
};
