#pragma once

#include "ui/editfield.h"

// The date field of every form. Its value (GetData) is a QDate, Null for an
// empty field, or an error value for a text that is not a real date
// (31.02.2015 included). The field frame is always on.
class AxEditDate : public EditField {
    Q_OBJECT
public:
    explicit AxEditDate(QWidget *parent = nullptr);
    ~AxEditDate() override;

    // Accepts a QDate, Null, a stored date text "yyyy-MM-dd" (read at its
    // fixed positions and shown as display text) or a display text (shown as
    // it is).
    void SetData(const QVariant &value) override;

    // An empty field holds the error "Sisesta kuupäev!" instead of Null.
    AxEditDate &NotNull(bool notNull = true)
    {
        m_conv.NotNull(notNull);
        return *this;
    }

private:
    ConvertDate m_conv;
};
