// Widgets, hooks and small models shared by the frame and the screens.
export { ApiContext, GuestApiContext, useApi, useGuestApi } from './api-context';
export { automationStatus } from './automation-status';
export type { AutomationStatus, AutomationStatusKind } from './automation-status';
export { ConfirmDialog } from './confirm-dialog';
export type { ConfirmDialogProps } from './confirm-dialog';
export { failureText } from './failure-text';
export { canFocus, focusIsLost, landFocus, screenLanding, tabbables } from './focus-landing';
export { hasCommandModifier, isApplePlatform, isEditableTarget, keyTexts, shortcutRows } from './keys';
export type { KeyTexts, ShortcutRow } from './keys';
export { KILL_SWITCH_KEY, KillSwitchButton, KillSwitchDialog, killSwitchCopy, StopBanner, stoppedByText, useKillSwitch } from './kill-switch';
export type { KillSwitch, KillSwitchAction } from './kill-switch';
export { modalOpen, useModal } from './modal';
export type { ModalOptions } from './modal';
export { ModeChip } from './mode-chip';
export { MODE_CYCLE, allowAutonomous, isNonDefaultMode, nextMode, taskModes } from './modes';
export type { ModeInfo } from './modes';
export { namedWorkerLine } from './named-worker-line';
export { needsYouSummary } from './needs-you';
export type { NeedsYouSummary } from './needs-you';
export { PAUSE_ALL_KEY, pauseAllHint, resumeAllHint, usePauseAll } from './pause-all';
export type { PauseAll } from './pause-all';
export { pageForSection, searchSettings, searchWords, settingsPages, settingsSectionIndex } from './settings-index';
export type { SearchableField, SearchableSection, SettingsPage, SettingsSearchResult } from './settings-index';
export {
  SETUP_STEP_IDS,
  SETUP_STORAGE_KEY,
  completeSetupStep,
  countSetupDone,
  goToSetupStep,
  loadStoredSetup,
  newSetupProgress,
  readSetupProgress,
  setupFinished,
  shouldOfferSetup,
  storeSetupProgress,
} from './setup-progress';
export type { SetupProgress, SetupStepId, SetupStepStatus } from './setup-progress';
export { useLoader } from './use-loader';
export type { Loaded } from './use-loader';
export { useTaskControls } from './use-task-controls';
export type { TaskControls } from './use-task-controls';
export { presetPicture, presetPictures, presetUsesClaude, stepWhoText } from './preset-pictures';
export type { PresetPicture, PresetStep, PresetWho } from './preset-pictures';
export { usageWindowView } from './usage-window';
export { UsageWindowCard } from './usage-window-card';
export type { UsageWindowView } from './usage-window';
export { ClaudeAvoidedStat, SpentTodayStat } from './spend-stats';
export { WorkerAvatar } from './worker-avatar';
export type { AvatarTone, WorkerAvatarProps } from './worker-avatar';
export { checkAuditChain } from './audit-chain';
export type { AuditChainCheck } from './audit-chain';
export { COPIED_MS, CopyButton } from './copy-button';
export { OutsideLink } from './outside-link';
export { safeHref } from './safe-href';
export { Poller } from './poller';
export type { PollResult } from './poller';
export { QR_QUIET_ZONE, QrCode, qrModules, qrPath } from './qr-code';
export { usePoll } from './use-poll';
export { DEFAULT_CONFIG_PATH, configPathIn, useConfigPath } from './config-path';
export { ErrorLine } from './error-line';
export { bidiEscape, bidiRuns, hasBidiControls, markBidiControlsHtml, outsideName, showBidiControls, withoutBidiControls } from './bidi';
export { HEAD_CHARS, HEAD_LINES, NAME_CHARS, PIECE_CHARS, clipName, headEnd, pieceEnds, showAllLabel, utf8Size } from './bounded-text';
export { OutsideText } from './outside-text';
export type { Outside, OutsideTextProps } from './outside-text';
export { BidiText, SafeName } from './safe-name';
export { MetaRow } from './meta-row';
export { useDebounced } from './use-debounced';
export { TaskFailure } from './task-failure';
export { Glyph } from './glyph';
