// The box at the bottom of a blank or finished conversation: starts a task, saves a knowledge
// note ("#…") or jumps to a screen ("/agents").
import { useId, useMemo, useState, type FormEvent, type KeyboardEvent, type RefObject } from 'react';
import type { Task, TaskMode, TaskPriority } from '../../../records';
import { findCommand, goToHash } from '../../../frame';
import { screenCommands, settingsCommand, settingsPageCommands } from '../../../frame/palette/commands';
import { isSendEnter } from '../../../shared/keys';
import { useDraft, useKeyedAction, useStoreData, useStoreSelector, usePelkrowStore, workKey } from '../../../store';
import { useShown } from '../../../shared/use-shown';
import { ModeButton, RoundButton } from './buttons';
import {
  addToHistory,
  chooseRepo,
  historyDown,
  historyUp,
  knowledgeSavedText,
  onFirstLine,
  onLastLine,
  parseComposerInput,
  readHistory,
  readRememberedRepo,
  rememberRepo,
  rowsFor,
  slashSuggestions,
  type Suggestion,
} from './composer-model';
import { outsideName, OutsideText } from '../../../shared';
import { SafeName } from '../../../shared/safe-name';

export interface NewTaskComposerProps {
  /** What the drafts belong to: the blank conversation, or the finished task the box sits under. */
  draftKey: string;
  defaultRepo: string | null;
  onCreated: (task: Task) => void;
  inputRef: RefObject<HTMLTextAreaElement | null>;
  mode?: TaskMode;
  onCycleMode?: () => void;
}

const COMMANDS = [...screenCommands, settingsCommand, ...settingsPageCommands];
const PRIORITIES: readonly TaskPriority[] = [0, 1, 2, 3, 4];
const NO_PLAYBOOKS: never[] = [];

export function NewTaskComposer({ draftKey, defaultRepo, onCreated, inputRef, mode = 'auto_edit', onCycleMode }: NewTaskComposerProps) {
  const store = usePelkrowStore();
  const online = useStoreSelector((state) => state.status === 'online');
  const repos = useStoreSelector((state) => state.repos);
  // Everything typed or chosen here is kept under the box's key until a send that worked.
  const [picked, setPicked, clearPicked] = useDraft<string | null>(workKey(draftKey, 'repo'), null);
  const [remembered] = useState(readRememberedRepo);
  const repo = chooseRepo(picked, defaultRepo, remembered, repos);
  const [priority, setPriority, clearPriority] = useDraft<TaskPriority>(workKey(draftKey, 'priority'), 2);
  const [checksOpen, setChecksOpen] = useDraft(workKey(draftKey, 'checks-open'), false);
  const [checks, setChecks, clearChecks] = useDraft(workKey(draftKey, 'checks'), '');
  const [text, setText, clearText] = useDraft(workKey(draftKey, 'text'), '');
  const sendAction = useKeyedAction(workKey(draftKey, 'send'), 'New task');
  const sending = sendAction.busy;
  const { error, setError } = sendAction;
  const [success, setSuccess, clearSuccess] = useDraft<string | null>(workKey(draftKey, 'saved'), null);
  const [historyAt, setHistoryAt] = useState<number | null>(null);
  const checksId = useId();

  const playbooksKey = online && repo !== null ? `playbooks:${repo}` : null;
  const playbooks = useStoreData(playbooksKey, (current) =>
    current.playbooks(repo ?? undefined),
  );
  // The hook keeps its last answer across a change of repo, a failed load and going offline:
  // only a fresh answer for the chosen repo is that repo's.
  const playbooksFresh = playbooksKey !== null && !playbooks.loading && playbooks.error === null;
  const repoPlaybooks = (playbooksFresh ? playbooks.data?.playbooks : undefined) ?? NO_PLAYBOOKS;
  const suggestions = useMemo<Suggestion[]>(() => {
    const fromPlaybooks = slashSuggestions(text, [], repoPlaybooks);
    if (fromPlaybooks.length === 0 && slashSuggestions(text, COMMANDS, []).length === 0) return [];
    return [...fromPlaybooks, ...slashSuggestions(text, COMMANDS, [])];
  }, [text, repoPlaybooks]);

  const trimmed = text.trim();
  const canSend = online && !sending && trimmed !== '' && (repo !== null || trimmed.startsWith('#'));

  const takeSuggestion = (name: string) => {
    setText(`/${name} `);
    inputRef.current?.focus();
  };

  const shown = useShown();

  const send = () => {
    if (trimmed === '' || sending) return;
    clearSuccess();
    const input = parseComposerInput(text);
    const sentText = text;
    if (input.kind === 'note') {
      if (input.text === '') {
        setError('Type the note after #');
        return;
      }
      const noteRepo = defaultRepo !== null && repos.includes(defaultRepo) ? defaultRepo : null;
      sendAction.run(
        () => store.saveKnowledge(noteRepo === null ? { text: input.text } : { text: input.text, repo: noteRepo }),
        () => {
          addToHistory(trimmed);
          clearText(sentText);
          setHistoryAt(null);
          setSuccess(knowledgeSavedText(noteRepo));
        },
        { label: 'Save note' },
      );
      return;
    }
    if (input.kind === 'slash' && input.args === '') {
      const command = findCommand(input.name);
      if (command !== null && 'hash' in command.target) {
        clearText();
        setError(null);
        goToHash(command.target.hash);
        return;
      }
    }
    if (repo === null) return;
    const sentChecks = checks;
    sendAction.run(
      () =>
        store.createTask({
          prompt: trimmed,
          repo,
          priority,
          mode,
          checks: sentChecks
            .split('\n')
            .map((line) => line.trim())
            .filter((line) => line !== ''),
        }),
      (task) => {
        addToHistory(trimmed);
        rememberRepo(repo);
        // Only what was sent goes: the boxes are read-only while the task is being created.
        clearText(sentText);
        clearChecks(sentChecks);
        clearPicked();
        clearPriority();
        setHistoryAt(null);
        if (shown.current) onCreated(task);
      },
    );
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    send();
  };

  const recall = (position: number | null) => {
    setHistoryAt(position);
    const entry = position === null ? '' : (readHistory()[position] ?? '');
    setText(entry);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const box = event.currentTarget;
    if (event.key === 'Tab' && !event.shiftKey && suggestions.length > 0) {
      event.preventDefault();
      takeSuggestion(suggestions[0].name);
    } else if (isSendEnter(event)) {
      event.preventDefault();
      send();
    } else if (event.key === 'ArrowUp' && onFirstLine(box.value, box.selectionStart)) {
      const history = readHistory();
      if (history.length === 0) return;
      event.preventDefault();
      recall(historyUp(historyAt, history.length));
    } else if (event.key === 'ArrowDown' && historyAt !== null && onLastLine(box.value, box.selectionEnd)) {
      event.preventDefault();
      recall(historyDown(historyAt));
    } else if (event.key === 'Escape') {
      // Taken here so the page does not read it as one of its own shortcuts.
      event.preventDefault();
      box.blur();
    }
  };

  return (
    <form className="composer" aria-label="New task" noValidate onSubmit={onSubmit}>
      {suggestions.length > 0 ? (
        <ul className="composer__suggestions" aria-label="Suggestions">
          {suggestions.map((suggestion) => (
            <li key={`${suggestion.kind}:${suggestion.name}`}>
              <button type="button" className="composer__suggestion" onClick={() => takeSuggestion(suggestion.name)}>
                <span>/<SafeName text={suggestion.name} /></span>
                {suggestion.usage !== '' ? <span className="composer__usage"><SafeName text={suggestion.usage} /></span> : null}
                <span className="muted"><OutsideText as="span" text={suggestion.description} /></span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <div className="composer__box">
        <textarea
          ref={inputRef}
          className="composer__input"
          data-focus-landing=""
          aria-label="Describe a new task"
          placeholder={online ? 'Ask Pelkrow to do something…  / for playbooks, # saves a note' : 'Waiting for the Supervisor…'}
          rows={rowsFor(text, 2, 8)}
          value={text}
          // Read-only, not disabled, while the task is being created: the focus stays in the box.
          readOnly={sending}
          aria-busy={sending || undefined}
          onChange={(event) => {
            setText(event.target.value);
            setHistoryAt(null);
            clearSuccess();
          }}
          onKeyDown={onKeyDown}
        />
        {checksOpen ? (
          <>
            <label className="pk-sr-only" htmlFor={checksId}>
              Acceptance checks
            </label>
            <textarea
              id={checksId}
              className="composer__checks"
              aria-label="Acceptance checks"
              placeholder={'One shell command per line, each must exit 0, e.g. test "$(node bin/demo.js --version)" = 0.1.0'}
              value={checks}
              readOnly={sending}
              onChange={(event) => setChecks(event.target.value)}
            />
          </>
        ) : null}
        <div className="composer__bar">
          <ModeButton mode={mode} onCycle={onCycleMode} />
          <select
            className="composer__select"
            aria-label="Repo"
            value={repo ?? ''}
            disabled={repos.length === 0}
            onChange={(event) => setPicked(event.target.value)}
          >
            {repos.map((name) => (
              <option key={name} value={name}>
                {outsideName(name)} · sandbox
              </option>
            ))}
          </select>
          <select
            className="composer__select"
            aria-label="Priority"
            value={priority}
            onChange={(event) => setPriority(Number(event.target.value) as TaskPriority)}
          >
            {PRIORITIES.map((value) => (
              <option key={value} value={value}>
                P{value}
              </option>
            ))}
          </select>
          <button type="button" className="chip" aria-expanded={checksOpen} onClick={() => setChecksOpen((open) => !open)}>
            {checksOpen ? 'Hide checks' : '+ Checks'}
          </button>
          {error !== null ? (
            <span className="composer__note composer__note--error" role="alert">
              <OutsideText as="span" text={error} />
            </span>
          ) : success !== null ? (
            <span className="composer__note" role="status">
              {success}
            </span>
          ) : null}
          <RoundButton kind="send" type="submit" label={sending ? 'Sending' : 'Send'} disabled={!canSend} />
        </div>
      </div>
    </form>
  );
}
