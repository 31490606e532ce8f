export { PelkrowStore, isMisfit, isOutage, AUTOMATION_RUNS_PER_LOAD, EVENTS_PER_STREAM, MERGE_DELAY_MS, REPLAY_PAGE, SHIP_LIST_LIMIT } from './store';
export type { StoreClient, StoreListener, StoreOptions } from './store';
export { initialState, entryOf } from './state';
export type { ConnectionStatus, IdMap, LoadName, StoreState } from './state';
export { addNotice, applyPause, applyRun, mergeEvents, mergeQualification, mergeRun, NOTICES_KEPT, RECENT_RUNS_KEPT } from './merge';
export type { AutomationNotice } from './merge';
export {
  activeStates,
  isActive,
  isWaiting,
  STALE_FAILURE_MS,
  taskGroup,
  taskStateInfo,
  waitingStates,
} from './task-states';
export type { TaskGroup, TaskStateInfo, TaskTone } from './task-states';
export { timeOf } from './time';
export {
  StoreProvider,
  useArtifactContent,
  useArtifactContents,
  useAutomationRuns,
  useAutomations,
  useListedTask,
  useNow,
  usePelkrowStore,
  useStoreData,
  useStoreSelector,
  useStoreTask,
} from './hooks';
export type { ArtifactLoad, StoreData, StoreTask } from './hooks';
export { userWorkOf, workKey, UserWork } from './work';
export type { RunOptions, WorkAction, WorkFailure } from './work';
export { useDraft, useKeyedAction, useUnseenFailures, useUserWork, useWorkBusy } from './work-hooks';
export type { KeyedAction, SetDraft } from './work-hooks';
