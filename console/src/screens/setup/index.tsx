import { useEffect, useRef, useState } from 'react';
import type { ApiClient } from '../../api';
import type { RouteScreenProps } from '../../frame/screen-props';
import { Button, EmptyState, SrOnly } from '../../look';
import {
  SETUP_STEP_IDS,
  completeSetupStep,
  countSetupDone,
  goToSetupStep,
  loadStoredSetup,
  readSetupProgress,
  storeSetupProgress,
  useApi,
  type SetupProgress,
} from '../../shared';
import { EndpointSetup } from '../models/endpoint-setup';
import { ClaudeAccessPanel, type ClaudeAccessState } from '../settings/claude/claude-access-panel';
import { ChecksStep } from './checks-step';
import { DemoTaskStep } from './demo-step';
import { GitHostStep } from './git-host-step';
import { PhonePairingStep } from './phone-step';
import { PresetStep } from './preset-step';
import { claudeStepReady, setupSteps } from './setup-model';

export default function SetupScreen({ backToSession }: RouteScreenProps) {
  return <SetupWizard onClose={backToSession} />;
}

export function SetupWizard({ onClose }: { onClose: () => void }) {
  const api = useApi();
  if (api === null) {
    return (
      <section className="page setup" aria-label="Setup">
        <EmptyState title="Setup is not available here">This window cannot reach the Supervisor’s setup API.</EmptyState>
      </section>
    );
  }
  return <Wizard api={api} onClose={onClose} />;
}

function ClaudeStep({ api, onContinue }: { api: ApiClient; onContinue: () => void }) {
  const [state, setState] = useState<ClaudeAccessState | null>(null);
  return (
    <div className="setup__step-body">
      <ClaudeAccessPanel api={api} headingLevel={3} onChange={setState} />
      <div className="setup__footer">
        <Button variant="primary" disabled={!claudeStepReady(state?.access ?? null, state?.status ?? null)} onClick={onContinue}>
          Continue
        </Button>
      </div>
    </div>
  );
}

function EndpointStep({ api, onContinue }: { api: ApiClient; onContinue: () => void }) {
  const [added, setAdded] = useState(false);
  return (
    <div className="setup__step-body">
      <EndpointSetup api={api} onAdded={() => setAdded(true)} />
      {added ? (
        <div className="setup__footer">
          <Button variant="primary" onClick={onContinue}>
            Continue
          </Button>
        </div>
      ) : null}
    </div>
  );
}

function Wizard({ api, onClose }: { api: ApiClient; onClose: () => void }) {
  const [progress, setProgress] = useState<SetupProgress>(() => readSetupProgress(loadStoredSetup()));
  const titleRef = useRef<HTMLHeadingElement>(null);
  const firstFocus = useRef(true);
  useEffect(() => storeSetupProgress(progress), [progress]);
  useEffect(() => {
    // The title takes the focus when the step changes, not when the wizard opens.
    if (firstFocus.current) {
      firstFocus.current = false;
      return;
    }
    titleRef.current?.focus();
  }, [progress.current]);

  const index = SETUP_STEP_IDS.indexOf(progress.current);
  const step = setupSteps[index]!;
  const last = index === SETUP_STEP_IDS.length - 1;
  const done = countSetupDone(progress);
  const complete = () => setProgress((prev) => completeSetupStep(prev, 'done'));
  const close = (final: SetupProgress) => {
    storeSetupProgress(final);
    onClose();
  };
  const skip = () => {
    const next = completeSetupStep(progress, 'skipped');
    setProgress(next);
    if (last) close(next);
  };

  let content;
  switch (step.id) {
    case 'checks':
    case 'image':
      content = <ChecksStep key={step.id} api={api} images={step.id === 'image'} onContinue={complete} />;
      break;
    case 'claude':
      content = <ClaudeStep api={api} onContinue={complete} />;
      break;
    case 'endpoint':
      content = <EndpointStep api={api} onContinue={complete} />;
      break;
    case 'git':
      content = <GitHostStep api={api} onContinue={complete} />;
      break;
    case 'preset':
      content = <PresetStep api={api} onContinue={complete} />;
      break;
    case 'phone':
      content = <PhonePairingStep api={api} onContinue={complete} />;
      break;
    case 'demo':
      content = (
        <DemoTaskStep
          taskId={progress.demoTaskId}
          onStarted={(id) => setProgress((prev) => ({ ...prev, demoTaskId: id }))}
          onFinish={() => {
            const next = completeSetupStep(progress, 'done');
            setProgress(next);
            close(next);
          }}
        />
      );
      break;
  }

  return (
    <section className="page setup" aria-label="Setup">
      <header className="view-header">
        <h1>Set up Pelkrow</h1>
        <span className="view-header__spacer" />
        <Button
          onClick={() => {
            const next = { ...progress, dismissed: true };
            setProgress(next);
            close(next);
          }}
        >
          Close
        </Button>
      </header>
      <div className="setup__body">
        <nav className="setup__nav" aria-label="Setup steps">
          <progress className="setup__progress" max={8} value={done} aria-label={`${done} of 8 steps done or skipped`} />
          <ol className="setup__steps">
            {setupSteps.map((entry, at) => {
              const status = progress.steps[entry.id];
              const active = entry.id === progress.current;
              return (
                <li key={entry.id}>
                  <button
                    type="button"
                    className={`setup__step setup__step--${status}${active ? ' setup__step--active' : ''}`}
                    aria-current={active ? 'step' : undefined}
                    onClick={() => setProgress((prev) => goToSetupStep(prev, entry.id))}
                  >
                    <span className="setup__mark" aria-hidden="true">
                      {status === 'done' ? '✓' : status === 'skipped' ? '–' : at + 1}
                    </span>{' '}
                    {entry.title}
                    {status !== 'todo' ? <SrOnly> ({status})</SrOnly> : null}
                  </button>
                </li>
              );
            })}
          </ol>
        </nav>
        <div className="setup__panel">
          <p className="muted">
            Step {index + 1} of 8
          </p>
          <h2 className="setup__title" ref={titleRef} tabIndex={-1}>
            {step.title}
          </h2>
          <p className="setup__intro">{step.intro}</p>
          {content}
          <div className="setup__footer">
            <Button disabled={index === 0} onClick={() => setProgress((prev) => goToSetupStep(prev, SETUP_STEP_IDS[index - 1]!))}>
              Back
            </Button>
            <Button variant="ghost" onClick={skip}>
              {last ? 'Skip and finish' : 'Skip for now'}
            </Button>
          </div>
        </div>
      </div>
    </section>
  );
}
