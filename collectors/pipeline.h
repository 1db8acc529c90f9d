// GetComputerInfo: the collection pipeline.
#pragma once

class CInfoItem;

// Replaces the library's root item with a newly built tree and answers it.
CInfoItem* CollectComputerInfo();
