#pragma once
// A designer main form over a small theme: two pages named page1 and page3,
// a text in front, a picture at (100, 50) holding a text, a 3D layer turned
// by 30 degrees about its vertical axis holding a layer, a layer at the
// back; two data sources; a setting page; a 16:9 layout variant.
#include "designer/tree/DesignTree.h"
#include "designer/DesignerTestFixture.h"
#include "designer/FrmQuillmark.h"
#include "support/EventLoopWait.h"
#include "themes/ThemeLoader.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

class SmallThemeForm
{
public:
    // Another theme folder may stand in for the small theme.
    explicit SmallThemeForm(DesignerFixture &env, const QString &name = QStringLiteral("Small"),
                            const QString &from = DesignerFixture::dataDir() + QStringLiteral("designer/tree/data/Small"))
    {
        EXPECT_TRUE(DesignerFixture::copyTheme(from, name));
        form = std::make_unique<designer::TFrmQuillmark>();
        form->resize(1400, 900);
        EXPECT_TRUE(form->FormShow({QStringLiteral("quillmark"), QStringLiteral("editTheme:") + name}));
        // The panels come right after the first load.
        vt_test::waitUntil([this] { return form->propertyPanel() != nullptr; }, 5000);
        env.asker.clear();
    }
    ~SmallThemeForm() { form.reset(); }

    designer::TDesignTreeItem *node(const QString &text) const
    {
        for (QTreeWidgetItemIterator it(form->tvObj()); *it; ++it)
            if ((*it)->text(0) == text)
                return designer::asDesignItem(*it);
        return nullptr;
    }
    vt::ui::Control *control(const QString &name) const
    {
        return qobject_cast<vt::ui::Control *>(form->ThemeLoader()->FindObject(name));
    }
    void select(const QString &text) const { form->tvObj()->setCurrentItem(node(text)); }
    // The texts of a node's children, in order.
    QStringList childTexts(const QString &text) const
    {
        QStringList out;
        if (designer::TDesignTreeItem *n = node(text))
            for (int i = 0; i < n->childCount(); ++i)
                out << n->child(i)->text(0);
        return out;
    }
    // Saves and loads the theme again.
    void saveAndReload() const
    {
        const QString name = form->ThemeLoader()->CurThemeName();
        EXPECT_TRUE(form->Save());
        form->LoadTheme(name);
    }

    std::unique_ptr<designer::TFrmQuillmark> form;
};
