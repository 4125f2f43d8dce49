#include "SimulationFile.h"

#include "xml/XmlText.h"

namespace hv {

std::unique_ptr<TNativeXml> ReadScenarioFile(const std::string& path) { return LoadXmlFile(path); }

void WriteScenarioFile(const TNativeXml& document, const std::string& path) { SaveXmlFile(document, path); }

}  // namespace hv
