// torvek-render: drives the TORVEK processor offline, as a host would, for tests,
// benchmarks and the demo. See usageText() for the command line.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "PluginProcessor.h"

#include "RenderError.h"
#include "RenderOptions.h"
#include "RenderPlayHead.h"
#include "SignalStats.h"
#include "TestSignal.h"
#include "WavFileReader.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace
{
    constexpr double defaultSignalRate = 44100.0;
    constexpr double defaultSignalSeconds = 4.0;
    // Rates a file may have: every rate a host or interface commonly runs at, and no more.
    constexpr double minFileRate = 8000.0;
    constexpr double maxFileRate = 384000.0;

    std::string quoted (const juce::String& text) { return "'" + text.toStdString() + "'"; }

    //==============================================================================
    /** Where the samples to render come from: a WAV file or the generated test signal. */
    class InputSignal
    {
    public:
        virtual ~InputSignal() = default;
        virtual double getSampleRate() const = 0;
        virtual int getNumChannels() const = 0;
        virtual juce::int64 getLength() const = 0;
        /** What this input is, for the report. */
        virtual std::string describe() const = 0;
        /** Something the user should know about the input before trusting the output; empty if nothing. */
        virtual std::string warning() const { return {}; }
        /** Reads n samples from position start into the first n samples of dest's channels. */
        virtual void read (juce::AudioBuffer<float>& dest, juce::int64 start, int n) = 0;
    };

    class FileSignal final : public InputSignal
    {
    public:
        explicit FileSignal (const juce::File& fileToRead) : file (fileToRead), reader (open (fileToRead))
        {
            const auto name = quoted (file.getFullPathName());
            if (reader.getNumChannels() != 1 && reader.getNumChannels() != 2)
                throw RenderError (name + " has " + std::to_string (reader.getNumChannels())
                                   + " channels; only mono and stereo files can be rendered");
            if (! (reader.getSampleRate() >= minFileRate && reader.getSampleRate() <= maxFileRate))
                throw RenderError (name + " has a sample rate of " + formatNumber (reader.getSampleRate()) + " Hz; "
                                   + formatNumber (minFileRate) + " to " + formatNumber (maxFileRate) + " Hz can be rendered");
        }

        double getSampleRate() const override { return reader.getSampleRate(); }
        int getNumChannels() const override { return reader.getNumChannels(); }
        juce::int64 getLength() const override { return reader.getLength(); }

        std::string describe() const override
        {
            return quoted (file.getFullPathName()) + ", " + reader.describeEncoding();
        }

        std::string warning() const override
        {
            if (! reader.isTruncated())
                return {};
            return quoted (file.getFullPathName()) + " is truncated: its header promises "
                 + std::to_string (reader.getDeclaredLength()) + " samples, the file holds "
                 + std::to_string (reader.getLength()) + "; only those are rendered";
        }

        void read (juce::AudioBuffer<float>& dest, juce::int64 start, int n) override
        {
            reader.read (dest.getArrayOfWritePointers(), start, n);
        }

    private:
        static WavFileReader open (const juce::File& f)
        {
            const auto name = quoted (f.getFullPathName());
            if (f.isDirectory())
                throw RenderError ("input " + name + " is a folder, not a WAV file");
            if (! f.existsAsFile())
                throw RenderError ("input file " + name + " does not exist");
            return WavFileReader (f.getFullPathName().toStdString());
        }

        juce::File file;
        WavFileReader reader;
    };

    class GeneratedSignal final : public InputSignal
    {
    public:
        GeneratedSignal (double rate, double secondsToMake)
            : sampleRate (rate), seconds (secondsToMake), samples (TestSignal::generate (rate, secondsToMake))
        {
        }

        double getSampleRate() const override { return sampleRate; }
        int getNumChannels() const override { return samples.getNumChannels(); }
        juce::int64 getLength() const override { return samples.getNumSamples(); }

        std::string describe() const override
        {
            return "generated test signal (" + formatNumber (seconds) + " s, " + formatNumber (TestSignal::bpm) + " bpm)";
        }

        void read (juce::AudioBuffer<float>& dest, juce::int64 start, int n) override
        {
            for (int ch = 0; ch < samples.getNumChannels(); ++ch)
                dest.copyFrom (ch, 0, samples, ch, (int) start, n);
        }

    private:
        double sampleRate;
        double seconds;
        juce::AudioBuffer<float> samples;
    };

    std::unique_ptr<InputSignal> openInput (const RenderOptions& options)
    {
        if (options.inputPath.empty())
            return std::make_unique<GeneratedSignal> (options.signalRate.value_or (defaultSignalRate),
                                                      options.signalSeconds.value_or (defaultSignalSeconds));
        return std::make_unique<FileSignal> (juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath));
    }

    //==============================================================================
    /** A 32-bit float WAV that appears under its name only once it is complete.

        The samples go to a hidden temporary file beside the target; commit() checks that the
        file reads back at full length and then renames it over the target. Anything that
        stops the render before that (an exception) deletes the temporary file and leaves the
        target as it was.
    */
    class WavOutput
    {
    public:
        WavOutput (const juce::File& targetFile, double sampleRate, int numChannels)
            : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile), channels (numChannels)
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
            if (! stream->openedOk())
                throw RenderError ("cannot write beside " + quoted (target.getFullPathName()) + ": "
                                   + stream->getStatus().getErrorMessage().toStdString());

            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));
            if (writer == nullptr)
                throw RenderError ("cannot write a " + formatNumber (sampleRate) + " Hz WAV file");
            stream.release();  // the writer owns it now
        }

        /** Appends n samples of every channel of buffer, starting at sample start. */
        void write (const juce::AudioBuffer<float>& buffer, int start, int n)
        {
            if (n <= 0)
                return;
            if (! writer->writeFromAudioSampleBuffer (buffer, start, n))
                throw RenderError ("writing " + quoted (target.getFullPathName()) + " failed");
            written += n;
        }

        /** Closes the file, checks it and puts it in place of the target. */
        void commit()
        {
            writer.reset();  // writes the final header and closes the stream

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> check (wav.createReaderFor (temporary.getFile().createInputStream().release(), true));
            if (check == nullptr || check->lengthInSamples != written || (int) check->numChannels != channels)
                throw RenderError ("writing " + quoted (target.getFullPathName()) + " failed: the file did not come out whole (disk full?)");
            check.reset();

            if (! temporary.overwriteTargetFileWithTemporary())
                throw RenderError ("cannot put the output in place at " + quoted (target.getFullPathName()));
        }

        juce::int64 getLength() const noexcept { return written; }

    private:
        juce::File target;
        juce::TemporaryFile temporary;  // declared before the writer: the writer closes first
        std::unique_ptr<juce::AudioFormatWriter> writer;
        int channels;
        juce::int64 written = 0;
    };

    juce::File checkedOutputFile (const RenderOptions& options)
    {
        const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (options.outputPath);
        const auto name = quoted (out.getFullPathName());
        if (out.isDirectory())
            throw RenderError ("output " + name + " is a folder", RenderError::usage);
        if (! out.getParentDirectory().isDirectory())
            throw RenderError ("the folder of output " + name + " does not exist", RenderError::usage);
        // The same file may go by another name (a symbolic or hard link), so the files
        // themselves are compared; a missing output is no file at all and compares unequal.
        std::error_code error;
        if (! options.inputPath.empty()
            && std::filesystem::equivalent (out.getFullPathName().toStdString(),
                                            juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath).getFullPathName().toStdString(),
                                            error))
            throw RenderError ("the output would replace the input file " + name, RenderError::usage);
        return out;
    }

    //==============================================================================
    juce::String displayName (const juce::AudioProcessorParameter& p) { return p.getName (1024); }

    juce::RangedAudioParameter& findParameter (juce::AudioProcessor& processor, const std::string& nameText)
    {
        const auto name = juce::String (nameText).trim();
        for (auto* p : processor.getParameters())
            if (displayName (*p).equalsIgnoreCase (name))
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    return *ranged;
        throw RenderError ("unknown parameter " + quoted (name) + " (--list-parameters shows the names)", RenderError::usage);
    }

    /** The value a setting asks for, in the parameter's own units; refuses rather than clamps. */
    float requestedValue (const juce::RangedAudioParameter& p, const std::string& valueText)
    {
        const auto name = quoted (displayName (p));
        const auto text = juce::String (valueText).trim();
        const auto& range = p.getNormalisableRange();

        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&p))
        {
            for (int i = 0; i < choice->choices.size(); ++i)
                if (choice->choices[i].equalsIgnoreCase (text))
                    return (float) i;

            const auto index = parseNumber (text.toStdString());
            if (index && *index == std::floor (*index) && *index >= 0 && *index < choice->choices.size())
                return (float) *index;

            throw RenderError (name + " takes " + choice->choices.joinIntoString (" or ").toStdString()
                                   + " (or their index 0 to " + std::to_string (choice->choices.size() - 1)
                                   + "), not " + quoted (text),
                               RenderError::usage);
        }

        const auto number = parseNumber (text.toStdString());
        if (! number)
            throw RenderError (name + " wants a number, not " + quoted (text), RenderError::usage);

        // Compared as the parameter stores it: a bound that is not a whole number is the
        // nearest float to its decimal, and the same decimal typed here must match it.
        const auto value = (float) *number;
        if (value < range.start || value > range.end)
            throw RenderError ("value " + text.toStdString() + " for " + name + " is out of range ("
                                   + formatNumber (range.start) + " to " + formatNumber (range.end) + ")",
                               RenderError::usage);
        return value;
    }

    /** Writes the settings through the normalised interface, as host automation does. */
    void applySettings (juce::AudioProcessor& processor, const RenderOptions& options)
    {
        for (const auto& [name, valueText] : options.settings)
        {
            auto& p = findParameter (processor, name);
            const float value = requestedValue (p, valueText);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
            // The parameter snaps to its own grid; report what it holds, not what was typed.
            std::cout << "set:     " << displayName (p) << " = " << p.getCurrentValueAsText() << "\n";
        }
    }

    void listParameters()
    {
        SpooletAudioProcessor processor;
        std::cout << "parameters (name: range, default):\n";
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (ranged == nullptr)
                continue;
            std::string range;
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
                range = choice->choices.joinIntoString (" | ").toStdString();
            else
                range = formatNumber (ranged->getNormalisableRange().start) + " to " + formatNumber (ranged->getNormalisableRange().end);
            std::cout << "  " << displayName (*p) << ": " << range << ", default " << p->getText (p->getDefaultValue(), 1024) << "\n";
        }
    }

    //==============================================================================
    juce::AudioChannelSet channelSetFor (int numChannels)
    {
        return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }

    void render (const RenderOptions& options)
    {
        const auto outputFile = checkedOutputFile (options);
        auto input = openInput (options);
        const double fs = input->getSampleRate();
        const int channels = input->getNumChannels();
        const juce::int64 inputLength = input->getLength();
        const int block = options.blockSize;

        std::cout << "input:   " << input->describe() << ", " << formatNumber (fs) << " Hz, " << channels
                  << (channels == 1 ? " channel, " : " channels, ") << inputLength << " samples\n";
        if (const auto warning = input->warning(); ! warning.empty())
        {
            std::cout.flush();
            std::cerr << "torvek-render: warning: " << warning << std::endl;
        }

        SpooletAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSetFor (channels));
        layout.outputBuses.add (channelSetFor (channels));
        if (! processor.setBusesLayout (layout))
            throw RenderError ("the processor refused a " + std::to_string (channels) + "-channel layout");

        applySettings (processor, options);

        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (fs, block);
        processor.prepareToPlay (fs, block);

        RenderPlayHead playHead (fs, options.bpm, options.playing);
        processor.setPlayHead (&playHead);

        const int latency = processor.getLatencySamples();
        std::cout << "render:  block " << block << ", transport " << (options.playing ? "playing" : "stopped")
                  << " at " << formatNumber (options.bpm) << " bpm, " << (options.bypass ? "host bypass" : "processing") << "\n";
        std::cout << "latency: " << latency << " samples (" << juce::String (1000.0 * latency / fs, 2)
                  << " ms), " << (options.trimLatency ? "trimmed from the start of the output" : "kept in the output") << "\n";

        WavOutput output (outputFile, fs, channels);
        SignalStats inputStats, outputStats;

        // The input is followed by `latency` samples of silence so the chain gives back all
        // of it; trimming then drops the first `latency` samples of the output.
        const juce::int64 total = inputLength + latency;
        const juce::int64 skip = options.trimLatency ? latency : 0;

        juce::AudioBuffer<float> storage (channels, block);
        juce::MidiBuffer midi;
        for (juce::int64 position = 0; position < total; position += block)
        {
            const int n = (int) std::min<juce::int64> (block, total - position);
            // Hosts hand over a buffer exactly as long as the block, the last one shorter.
            juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), channels, n);

            const int fromInput = (int) juce::jlimit<juce::int64> (0, n, inputLength - position);
            buffer.clear();
            if (fromInput > 0)
            {
                input->read (buffer, position, fromInput);
                inputStats.add (buffer, 0, fromInput);
            }

            {
                const juce::ScopedLock callbackLock (processor.getCallbackLock());
                if (options.bypass)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
            }
            playHead.advance (n);

            const int dropped = (int) juce::jlimit<juce::int64> (0, n, skip - position);
            output.write (buffer, dropped, n - dropped);
            outputStats.add (buffer, dropped, n - dropped);
        }

        processor.releaseResources();
        processor.setPlayHead (nullptr);

        std::cout << "in:      " << inputStats.describe() << "\n";
        std::cout << "out:     " << outputStats.describe() << "\n";

        if (outputStats.getNonFiniteCount() > 0)
            throw RenderError ("the output has " + std::to_string (outputStats.getNonFiniteCount())
                               + " samples that are not finite numbers; nothing was written");

        output.commit();
        std::cout << "output:  " << quoted (outputFile.getFullPathName()) << ", 32-bit float, "
                  << output.getLength() << " samples\n";
    }
}

int main (int argc, char* argv[])
{
    try
    {
        const auto options = parseCommandLine (std::vector<std::string> (argv + 1, argv + argc));
        if (options.showHelp)
        {
            std::cout << usageText();
            return 0;
        }

        // Processors expect the message manager a host always has; no display is needed.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;

        if (options.listParameters)
            listParameters();
        else
            render (options);
        return 0;
    }
    catch (const RenderError& e)
    {
        std::cout.flush();
        std::cerr << "torvek-render: error: " << e.what() << std::endl;
        return e.exitCode;
    }
    catch (const std::exception& e)
    {
        std::cout.flush();
        std::cerr << "torvek-render: error: " << RenderError (e.what()).what() << std::endl;
        return RenderError::failure;
    }
}
