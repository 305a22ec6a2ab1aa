#include "HelpPanel.h"

#include "BinaryData.h"
#include "EditorTables.h"

namespace
{
const char* const defaultTitle = "TORVEK H.A.L.P. Interface -";

// Shown until help mode first moves to another topic.
const char* const placeholderText =
    "Vorthan esh kelimor, dra unzilith oth nevaqua. Rimsel axobith grathul lumfen yor "
    "kavesh ulshen narebli. Skomae vorthan, esh dralum ithka shenmor quaneb. Zilorith ka "
    "velun unthra oshmae gravik lusen, tor ebnar sklovith. Obrana esh kelimor vastrith, "
    "ul yorneth quashen dravol. Ithmar sellan graveth oth lumira, neb ka shentor axvul "
    "rimsko thavesh. Unvael kor ithum drasel, mor fenwith yorlith quaven esh. Nethra "
    "lumor vash kelith: ebrana sko zilnar, ulmae thorsk viqua dralen. Axeth mornav "
    "gralith oth shen, tor vekan ithul naresk mae. Lisko vorel kathun ebdra, fenmor "
    "ulith quarim sel yorvash. Eshne thalum kor vaeth ithra, drazil oblen maekor "
    "vorthis. Shenu rask liomar tev ulkesh, ka narith vesh grathol ebmae. Ithmor vorthan "
    "esh kelim; unzilith dra oth nevaqua, rimsel lumfen.";

// A fade covers 1 - 1/e of its remaining way every 18 paints.
constexpr int fadePaints = 18;
constexpr int timerMs = 16;

// Where the page's diagram and the fading overlay sit in the panel.
constexpr float diagramX = 414.0f, diagramY = 148.0f;
constexpr float overlayX = 407.0f, overlayY = 124.0f;

bool isSelfCare (int t)
{
    return t == 16 || t == 17;
}
} // namespace

HelpPanel::HelpPanel()
{
    diagrams.reserve (NUM_SIGFLOW_FILES);
    for (const auto& [data, size] : sigflow_files)
        diagrams.push_back (juce::Drawable::createFromImageData (data, (size_t) size));
    background = juce::Drawable::createFromImageData (BinaryData::temp_binary_data_12,
                                                      (size_t) BinaryData::temp_binary_data_12Size);

    nameBox.setComponentID ("Param Name Box");
    textBox.setComponentID ("Text Box");
    addChildComponent (nameBox);
    addChildComponent (textBox);

    font = juce::Font (juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_7,
                                                                (size_t) BinaryData::temp_binary_data_7Size))
               .withHeight (14.0f);
    helpText = placeholderText;

    overlay.SetTimeInSamples (fadePaints);
    startTimer (timerMs);
}

HelpPanel::~HelpPanel() = default;

void HelpPanel::paint (juce::Graphics& g)
{
    g.setFont (font);
    if (background != nullptr)
        background->draw (g, 1.0f);

    // The context keeps the copy it was given above, so only the paints after the first
    // draw at 13.
    if (font.getHeight() != 13.0f)
        font.setHeight (13.0f);

    const bool onReadout = topic >= 0 && topic < NUM_HELP_READOUTS;
    const char* title = onReadout ? HELP_READOUTS[topic].helpPath : defaultTitle;
    g.setColour (juce::Colours::white);
    g.drawText (title != nullptr ? title : "", nameBox.getBounds(), juce::Justification::left, true);

    // The first line's baseline sits on the text box's top edge.
    g.setColour (juce::Colour (0xff1d1b21));
    g.drawMultiLineText (helpText, textBox.getX(), textBox.getY(), textBox.getWidth(),
                         juce::Justification::left);

    const float overlayOpacity = overlay.ProcessSingle();

    // The Self-Care readouts fade their diagram in over the default page's.
    const int page = onReadout && ! isSelfCare (topic) ? topic : DEFAULT_HELP_PAGE;
    drawDiagram (g, page, 1.0f, diagramX, diagramY);
    drawDiagram (g, overlayIndex, overlayOpacity, overlayX, overlayY);
}

void HelpPanel::drawDiagram (juce::Graphics& g, int index, float opacity, float x, float y) const
{
    // A fully transparent layer changes no pixel; skipping it spares rendering the paths.
    if (opacity <= 0.0f || index < 0 || index >= (int) diagrams.size() || diagrams[(size_t) index] == nullptr)
        return;
    diagrams[(size_t) index]->draw (g, opacity, juce::AffineTransform::translation (x, y));
}

void HelpPanel::timerCallback()
{
    // A hidden panel keeps its fade where it is.
    if (! isVisible())
        return;

    const float a = overlayAlpha;
    if (! (a > 0.0f && a < 1.0f))
        return;

    // The last tenth of a fade would take as long as the rest: land on the end instead.
    if ((overlayTarget == 1.0f && a > 0.9f) || (overlayTarget == 0.0f && a < 0.1f))
        overlay.Reset();
    repaint();
}

void HelpPanel::setTopic (int t)
{
    if (t == topic)
        return;

    topic = t;
    // Fades the overlay out from where it is; cuts it only right after the timer's snap.
    overlay.SetTarget (0.0f);
    if (isSelfCare (t))
    {
        // Each Self-Care readout fades its own diagram in from nothing.
        overlayAlpha = 0.0f;
        overlaySettled = false;
        overlayTarget = 1.0f;
        overlayIndex = t;
    }

    const auto& text = helpTexts[t];
    helpText = juce::String::fromUTF8 (text.data(), (int) text.size());
    repaint();
}
