// The built-in privacy policy and terms of use. "{{SUPPORT_ADDRESS}}" stands for the maker's
// support address, filled in when a text is handed out.
#pragma once

#include <string_view>

namespace kestrova::LegalDocuments {

inline constexpr std::string_view builtInPrivacyPolicy = R"(# Vantorel Privacy Policy

**Effective Date:** November 2026

Vantorel is local-first document intelligence by **Torvik Inc.** We run no user accounts, no tracking servers and no telemetry pipelines.

## 1. Data Stored on Your Computer
- **Local library:** Matters, imported documents, extracted text chunks, vector embeddings and chat sessions are stored locally in an SQLite database in your data folder "Vantorel" (normally ~/.local/share/Vantorel).
- **API keys:** Cloud API keys are stored in your system keyring (the Secret Service) under the application's keyring service, never in a file.

## 2. Zero Telemetry & Zero Analytics
- **Nothing collected:** Vantorel collects no telemetry, usage analytics, behavioural profiles, crash beacons or advertising identifiers.

## 3. Local Inference & Optional Ollama Downloads
- **On-device engines:** The built-in engine, or a local Ollama server on the loopback interface (port 11434), processes your documents and prompts only on your computer.
- **Optional setup:** When you opt in, setup downloads the official Linux release of Ollama, verifies its SHA-256 checksum before extracting it, and then downloads only the models you choose.

## 4. Opt-In Cloud AI & PII Obfuscation
- **Strict Local Mode:** While it is on, outbound cloud inference and update checks are blocked before any network request is created.
- **Preflight consent:** Cloud requests are opt-in and confirmed before any context is sent to the provider you configured: OpenAI, Anthropic or a custom OpenAI-compatible endpoint.
- **Local PII obfuscation:** Names, organisations, e-mail addresses, telephone numbers, postal addresses, social-security numbers, payment card numbers, IP addresses and common API secret patterns are replaced by placeholders before sending, and restored locally in the response.

## 5. Manual Update Checks
- **Only on request:** An update check fetches a small release metadata feed only when you ask for it, and never in Strict Local Mode.

## 6. Diagnostics Export
- **What a report holds:** An exported diagnostics report holds only the application and system versions, the RAM, the selected engine, aggregate counts, endpoint host names (never API keys, document text or chat messages) and a redacted tail of the Ollama log with personal data, secrets and home-folder paths removed.

## 7. Contact
- **Questions:** Privacy questions and support requests go to **Torvik Inc.** at {{SUPPORT_ADDRESS}}.)";

inline constexpr std::string_view builtInTermsOfUse = R"(# Vantorel Terms of Use

**Effective Date:** November 2026

By installing or using Vantorel, published by **Torvik Inc.**, you agree to these terms.

## 1. Ownership of Your Content
- **Your content:** You keep full ownership of, and responsibility for, the documents you import, the prompts you submit and the responses generated for you.

## 2. Third-Party Models & Cloud Providers
- **Their terms apply:** Local models you download (through Ollama or as model files) and cloud API providers you configure are used under their own licences, terms and privacy policies.
- **Your keys:** You are responsible for the security of your API keys and endpoint settings.

## 3. AI Accuracy Disclaimer
- **Verify before relying:** Local and cloud models may be inaccurate, incomplete or outdated. Verify citations against the source documents before any legal, financial, medical or operational decision.

## 4. Disclaimer of Warranties & Limitation of Liability
- **AS IS:** THE SOFTWARE IS PROVIDED "AS IS" AND "AS AVAILABLE", WITHOUT WARRANTIES OF ANY KIND.
- **LIMITATION:** TORVIK INC. IS NOT LIABLE FOR ANY INDIRECT, INCIDENTAL, SPECIAL OR CONSEQUENTIAL DAMAGES, OR FOR LOST DATA OR PROFITS. ITS TOTAL LIABILITY IS LIMITED TO THE AMOUNT YOU PAID FOR THE SOFTWARE IN THE TWELVE MONTHS BEFORE THE CLAIM.

## 5. Support & Contact
- **Support and refunds:** Support and refund requests go to **Torvik Inc.** at {{SUPPORT_ADDRESS}}.)";

} // namespace kestrova::LegalDocuments
