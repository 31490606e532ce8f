// Keeps a failing screen inside its own area: the sidebar, status line and palette
// stay usable, and "Try again" mounts the screen afresh.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Button, EmptyState } from '../look/kit';
import { OutsideText } from '../shared/outside-text';

interface ScreenBoundaryProps {
  name: string;
  children: ReactNode;
}

interface ScreenBoundaryState {
  error: Error | null;
}

export class ScreenBoundary extends Component<ScreenBoundaryProps, ScreenBoundaryState> {
  override state: ScreenBoundaryState = { error: null };

  static getDerivedStateFromError(error: unknown): ScreenBoundaryState {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  override componentDidCatch(error: Error, info: ErrorInfo) {
    console.error(`The ${this.props.name} screen failed`, error, info.componentStack);
  }

  override render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    return (
      <section className="page" aria-label={this.props.name}>
        <EmptyState
          role="alert"
          title={`The ${this.props.name} screen failed`}
          action={<Button onClick={() => this.setState({ error: null })}>Try again</Button>}
        >
          <OutsideText as="span" text={error.message} />
        </EmptyState>
      </section>
    );
  }
}
