// Text nodes: options by name, the template set-up with the bold fix-up of font names, and the
// field's text, size, colour and measured bounds.
#include "GpuNodesFixture.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/tnTemplate.h"

namespace {

// Adds two helpers to the GPU node fixture: a count of log lines holding a phrase, for tests that
// need an exact number and not just a yes, and a swap of the tool's default template.
class TextNodeTest : public GpuNodesTest {
protected:
    // Adds 0 or 1 per line, so a line that holds the phrase twice still counts once.
    size_t countLogged(const std::string& part) const {
        size_t n = 0;
        for (const auto& l : logLines) n += l.find(part) != std::string::npos;
        return n;
    }
    // Replaces the whole default template, so elements from an earlier call are gone. The return
    // type must stay void because ASSERT_TRUE returns from the function it stands in; a failed
    // parse leaves this helper, not the calling test.
    void useTemplate(const std::string& body) {
        tool->defaultTemplate = tnTemplate::parse("<template version=\"1\">" + body + "</template>");
        ASSERT_TRUE(tool->defaultTemplate);
    }
};

// Checks the defaults a caller gets by giving nothing but text. The text is empty on purpose: even
// an empty string must make a field.
TEST_F(TextNodeTest, PlainUsingTextGivesASmallBlackSansField) {
    tnGpuTextNode* t = tool->createGpuTextNode();
    // With a start position of 0, rfind can match at the front alone, so this is a prefix test: 0
    // means the id begins with node_.
    EXPECT_EQ(t->nid().rfind("node_", 0), 0u) << "no content at creation: the unique number names it";
    EXPECT_EQ(t->field(), nullptr);
    EXPECT_EQ(t->text(), "");
    // Calling by symbol takes the by-name route instead of the C++ method, and must hand back the
    // node itself so that calls can be chained.
    EXPECT_EQ(t->call(ZV_SYM("usingText"), "").asObject(), t);
    zvp::g2d::TextField* f = t->field();
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->fieldWidth, 100);
    EXPECT_FLOAT_EQ(f->fieldHeight, 20);
    EXPECT_EQ(f->fontName, "_sans");
    EXPECT_FLOAT_EQ(f->fontSize, 11);
    EXPECT_EQ(f->color, 0u);
    EXPECT_FALSE(f->bold);
    EXPECT_EQ(t->gpuParent(), nullptr) << "not attached by usingText";
    EXPECT_FALSE(logged("style does not have"));
}

// Options are matched to field properties by name. An unknown name costs one log line and must not
// stop the entries around it from being applied.
TEST_F(TextNodeTest, OptionsAreSetByNameAndTheCallersRecordGetsTheDefaults) {
    tnGpuTextNode* t = tool->createGpuTextNode("label");
    zv::Record options{{"fontSize", 18}, {"bold", true}, {"hAlign", "left"}, {"vAlign", "top"}, {"shadow", 3},
                       {"color", 0x573664u}};
    t->usingText("Payday", 200, 40, options);
    zvp::g2d::TextField* f = t->field();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text, "Payday");
    EXPECT_FLOAT_EQ(f->fontSize, 18);
    EXPECT_TRUE(f->bold);
    EXPECT_EQ(f->hAlign, "left");
    EXPECT_EQ(f->vAlign, "top");
    EXPECT_EQ(f->color, 0x573664u);
    EXPECT_EQ(f->fontName, "_sans");
    EXPECT_FLOAT_EQ(f->fieldWidth, 200);
    // The one entry a text field has no property for: one line, and everything else still applied.
    EXPECT_EQ(countLogged("style does not have a"), 1u);
    EXPECT_TRUE(logged("tnGpuTextNode style does not have a shadow setting"));
    // The record given is the one used: the default font was written into it.
    EXPECT_EQ(options.get("fontName"), zv::Value("_sans"));
    EXPECT_EQ(options.get("fontSize"), zv::Value(18));

    // A second field replaces the first.
    t->usingText("again");
    // From here f serves as an address to compare with and must not be read through, since its
    // field has been replaced.
    EXPECT_NE(t->field(), f);
    EXPECT_EQ(t->text(), "again");
}

// With bold exactly "true", " Bold" is added to the font name unless it is there already:
// "Helvetica" becomes "Helvetica Bold", while "Helvetica Bold" stays. Both tests mind the case:
// "TRUE" does not count as bold, and "helvetica" is fixed but logged as a font that is not
// Helvetica.
TEST_F(TextNodeTest, TheTemplateSetsUpTheFieldWithTheBoldFixUp) {
    struct Case {
        const char* attrs;
        const char* font;
        bool bold;
        bool warned;
    } cases[] = {
        {R"(font="Helvetica" bold="true")", "Helvetica Bold", true, false},
        {R"(font="Helvetica" bold="false")", "Helvetica", false, false},
        {R"(font="Helvetica")", "Helvetica", false, false},
        {R"(font="Helvetica Light" bold="true")", "Helvetica Light Bold", true, true},
        {R"(font="Helvetica Bold" bold="true")", "Helvetica Bold", true, false},
        {R"(font="DejaVu Sans" bold="TRUE")", "DejaVu Sans", false, false},
        {R"(font="helvetica" bold="true")", "helvetica Bold", true, true},
    };
    auto* root = tool->createGpuTransformNode("root");
    // Gives fromTemplate a place to attach the new nodes; the parent check in the loop relies on
    // it.
    tool->defaultTransform = zvSceneT::Parent::of(root);
    int i = 0;
    for (const Case& c : cases) {
        // The node is created under the same name as the template element, t0 to t6, which is how
        // fromTemplate finds its settings.
        const std::string id = "t" + std::to_string(i++);
        useTemplate("<" + id + " x=\"12\" y=\"34\" width=\"300\" height=\"60\" size=\"18\" color=\"0x573664\" align=\"center\" " +
                    c.attrs + ">Cash</" + id + ">");
        // Without this a warning from an earlier row would still be found, and rows that expect no
        // warning would fail.
        logLines.clear();
        tnGpuTextNode* t = tool->createGpuTextNode(id);
        EXPECT_EQ(t->fromTemplate(), t);
        zvp::g2d::TextField* f = t->field();
        ASSERT_NE(f, nullptr) << c.attrs;
        EXPECT_EQ(f->fontName, c.font) << c.attrs;
        EXPECT_EQ(f->bold, c.bold) << c.attrs;
        EXPECT_EQ(logged("fixing a font that is not helvetica!!!"), c.warned) << c.attrs;
        EXPECT_EQ(f->text, "Cash");
        EXPECT_FLOAT_EQ(f->fontSize, 18);
        EXPECT_EQ(f->color, 0x573664u);
        EXPECT_EQ(f->hAlign, "center");
        EXPECT_EQ(f->vAlign, "top") << "no vAlign: the top";
        EXPECT_FLOAT_EQ(f->fieldWidth, 300);
        EXPECT_FLOAT_EQ(f->fieldHeight, 60);
        EXPECT_FLOAT_EQ(f->x, 12);
        EXPECT_FLOAT_EQ(f->y, 34);
        EXPECT_EQ(t->gpuParent(), root->gpuContent().get()) << "attached to the default transform";
        EXPECT_FALSE(logged("style does not have")) << c.attrs;
    }
}

// A state is looked up as the element name, an underscore and the state: "title" with "fasttrack"
// reads title_fasttrack. When that element is missing, the plain one is used.
TEST_F(TextNodeTest, AStateTakesItsVariantWhenThereIsOne) {
    useTemplate(R"(<title x="1" y="2" width="100" height="20" font="Helvetica" size="12" color="0x0" align="left" vAlign="top">Plain</title>
                  <title_fasttrack x="5" y="6" width="150" height="30" font="Helvetica" size="16" color="0xFFFFFF" align="right" vAlign="bottom">Fast</title_fasttrack>)");
    tnGpuTextNode* t = tool->createGpuTextNode("title");
    t->fromTemplate("fasttrack");
    EXPECT_EQ(t->text(), "Fast");
    EXPECT_EQ(t->size(), 16);
    EXPECT_EQ(t->field()->hAlign, "right");
    EXPECT_EQ(t->field()->vAlign, "bottom");
    EXPECT_FLOAT_EQ(t->field()->x, 5);
    tnGpuTextNode* u = tool->createGpuTextNode("other");
    // Reads the settings of an element whose name differs from the node's own, here title for a
    // node called other.
    u->fromTemplateAs("title", "ratrace");
    EXPECT_EQ(u->text(), "Plain") << "no such variant: the plain element";
    EXPECT_EQ(u->field()->color, 0u);
    // An element the template lacks: logged by the placement, no field made.
    tnGpuTextNode* w = tool->createGpuTextNode("absent");
    w->fromTemplate();
    EXPECT_EQ(w->field(), nullptr);
    EXPECT_TRUE(logged("template has no element absent"));
}

TEST_F(TextNodeTest, TextSizeColourAndTheMeasuredText) {
    tnGpuTextNode* t = tool->createGpuTextNode("t");
    t->center()->setX(60);
    // The box is 200 high while one line must measure under 40, so the measured height has to come
    // from the text and not from the box.
    t->usingText("One", 120, 200, zv::Record{{"fontSize", 20}, {"vAlign", "top"}});
    const double one = t->textHeight();
    EXPECT_GT(one, 10);
    EXPECT_LT(one, 40);
    EXPECT_GT(t->textWidth(), 0);
    EXPECT_LT(t->textWidth(), 120);
    t->call(ZV_SYM("text"), "One\nTwo\nThree");
    EXPECT_EQ(t->call(ZV_SYM("text")), zv::Value("One\nTwo\nThree"));
    // The factor is 2.5 and not 3 to leave room for line spacing and rounding.
    EXPECT_GT(t->textHeight(), 2.5 * one) << "three lines";
    const zv::Record b = t->call(ZV_SYM("bounds")).asRecord();
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b.get("height").toNumber(), t->textHeight());

    // Zeroing the pivot by hand means that the 60 found below, half of the 120 wide box, can come
    // only from the refresh in the setter.
    t->gpuContent()->pivotX = 0;
    t->call(ZV_SYM("size"), 30);
    EXPECT_EQ(t->size(), 30);
    EXPECT_FLOAT_EQ(t->field()->fontSize, 30);
    EXPECT_FLOAT_EQ(t->pivotX(), 60) << "the size setter refreshes (centred: half the box)";
    t->gpuContent()->pivotX = 0;
    t->call(ZV_SYM("color"), 0xEE4136u);
    EXPECT_EQ(t->field()->color, 0xEE4136u);
    EXPECT_FLOAT_EQ(t->pivotX(), 60) << "the colour setter refreshes too";

    // Without a field every operation does nothing.
    tnGpuTextNode* bare = tool->createGpuTextNode("bare");
    // The setters must accept a node that has no field yet; the values given are dropped, not kept
    // for a later field.
    bare->setText("x");
    bare->setSize(12);
    bare->setColor(1);
    EXPECT_EQ(bare->text(), "");
    EXPECT_EQ(bare->textHeight(), 0);
}

TEST_F(TextNodeTest, TextNodesAreNotPooled) {
    tnGpuTextNode* t = tool->createGpuTextNode("t");
    t->usingText("gone");
    // A weak pointer does not keep the field alive, so it expires once the last owner lets go. A
    // strong one here would make the check below fail.
    std::weak_ptr<zvp::g2d::Node> field = t->gpuContent();
    t->release();
    EXPECT_TRUE(field.expired()) << "disposed with the node";
    EXPECT_FALSE(tnGpuTextNode::staticClass().is(zv::IRecyclable));
}

}  // namespace
