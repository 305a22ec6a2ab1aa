// GoogleTest entry point for tests that touch JUCE: the message manager and the GUI
// subsystem have to exist for the whole run, as they do inside a host.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
